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

// The first n values as 16-bit entries: their low halves, or for wide
// samples both halves, low first.
inline void split_values(const uint32_t* values, uint32_t n, uint16_t* out, bool wide) {
    if (!wide) {
        for (uint32_t i = 0; i < n; ++i) out[i] = static_cast<uint16_t>(values[i]);
        return;
    }
    for (uint32_t i = 0; i < n; ++i) {
        out[2 * i] = static_cast<uint16_t>(values[i]);
        out[2 * i + 1] = static_cast<uint16_t>(values[i] >> 16);
    }
}

// Copies the first count[c] values of each channel block of the unpacked
// chunk to its target: the low 16 bits, or both halves for wide samples.
void deliver_unpacked(const BoardRecord& record, const uint32_t* unpacked, const ChunkTargets& targets, bool wide);

}  // namespace kavrel::brdctl
