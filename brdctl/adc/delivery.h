// Where one chunk's samples go: per channel a destination of 16-bit entries
// (two per sample, low half first, when samples are wider than 16 bits) and
// how many samples it takes; and the one-pass delivery of the common
// layouts, bit for bit what unpacking then copying gives: plain captures
// whose channels each hold one run of consecutive slots per row (the
// console's 1,1,2,2,3,3,4,4), and bit-packed captures of equal fields in
// such runs (C1S1[11:0],C2S1[11:0],...). Raw chunk bytes go straight into the
// channel targets.
#pragma once

#include <cstdint>
#include <span>

#include "brdctl/adc/capture_files.h"
#include "brdctl/adc/field_unpack.h"
#include "brdctl/adc/post_processing.h"
#include "brdctl/adc/row_transpose.h"
#include "brdctl/core/board_record.h"

namespace kavrel::brdctl {

struct ChunkTargets {
    uint16_t* channel[kMaxCaptureChannels] = {};
    uint32_t count[kMaxCaptureChannels] = {};
    // Nothing reads the targets before they would have left the cache: the
    // kernels that can write them in whole lines past it.
    bool past_cache = false;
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

inline constexpr size_t kStepTableSize = 65536;

struct FastPlan {
    bool bitpacked = false;
    bool vector = true;                  // use the vector kernels where the CPU has them
    RowLayout rows;                      // slots (or fields) per row and their runs
    int32_t run_channel[kMaxRuns] = {};  // channel index run j delivers to, -1 for none
    uint32_t per_row[kChannelSlots + 1] = {};  // values of channel c per row (group)
    uint32_t placed_per_row = 0;
    FieldStream fields;                  // bit-packed captures
    uint32_t group_bits = 0;
    uint16_t and_mask = 0xFFFF, xor_mask = 0;
    const uint16_t* table = nullptr;     // the step as a table when it is not bitwise
};

// True, and the plan, when the session's layout and step have a fast path.
// `table` receives the step's table if one is needed.
bool prepare_fast_delivery(const BoardRecord& record, std::span<const int32_t> pattern, const SampleStep& step,
                           std::span<uint16_t, kStepTableSize> table, FastPlan& plan);
// What unpacking a chunk of `words` words sets: chunk_channel_samples (and
// the pattern phase); returns the values placed.
uint32_t fast_layout_counts(const FastPlan& plan, BoardRecord& record, size_t words, int32_t& pattern_phase);
// Fills the targets (count[c] samples each, as fast_layout_counts sized them).
void fast_deliver(const FastPlan& plan, std::span<const uint8_t> raw, const ChunkTargets& targets);

}  // namespace kavrel::brdctl
