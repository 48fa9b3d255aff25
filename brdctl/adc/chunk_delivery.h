// Where one chunk's samples go: per channel a destination of 16-bit entries
// (two per sample, low half first, when samples are wider than 16 bits) and
// how many samples it takes.
#pragma once

#include <cstdint>

#include "brdctl/adc/capture_files.h"
#include "brdctl/core/board_record.h"

namespace kavrel::brdctl {

struct ChunkTargets {
    uint16_t* channel[kMaxCaptureChannels] = {};
    uint32_t count[kMaxCaptureChannels] = {};
};

// Copies the first count[c] values of each channel block of the unpacked
// chunk to its target: the low 16 bits, or both halves for wide samples.
void deliver_unpacked(const BoardRecord& record, const uint32_t* unpacked, const ChunkTargets& targets, bool wide);

}  // namespace kavrel::brdctl
