// The one-pass delivery of the common layouts, bit for bit what unpacking
// then copying gives: plain captures whose channels each hold one run of
// consecutive slots per row (the console's 1,1,2,2,3,3,4,4), and bit-packed
// captures of equal fields in such runs (C1S1[11:0],C2S1[11:0],...). Raw chunk
// bytes go straight into the channel targets.
#pragma once

#include <cstdint>
#include <span>

#include "brdctl/adc/chunk_delivery.h"
#include "brdctl/adc/field_unpack.h"
#include "brdctl/adc/post_processing.h"
#include "brdctl/adc/row_transpose.h"
#include "brdctl/core/board_record.h"

namespace kavrel::brdctl {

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
