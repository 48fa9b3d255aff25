// One-pass delivery of any plain channel pattern: every slot of a row has
// its place in one channel's row, and the chunk's words go straight from
// the raw bytes into the channel targets with the reversal and
// post-processing step fused into the store. Bit for bit what
// deinterleave_chunk and deliver_unpacked give, for the layouts where each
// channel's slots fill its rows exactly once (slot indexes 1..count of the
// channel, as the session's own pattern gives them); other layouts keep the
// plain path.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>

#include "brdctl/adc/delivery.h"
#include "brdctl/adc/post_processing.h"
#include "brdctl/core/board_record.h"
#include "brdctl/core/vector_kernels.h"

namespace kavrel::brdctl {

inline constexpr uint32_t kMaxRowSlots = 100;

struct SlotPlan {
    uint32_t row_words = 0;                    // L: slots per row
    uint32_t per_row[kChannelSlots + 1] = {};  // slots of channel c per row
    uint32_t placed_per_row = 0;
    // The delivered channels: target index, and for each place of its row
    // the slot that fills it.
    struct Channel {
        int32_t index = 0;
        uint32_t places = 0;
        uint8_t slot[kMaxRowSlots] = {};
    };
    Channel channels[kMaxCaptureChannels];
    int channel_count = 0;
    uint16_t and_mask = 0xFFFF, xor_mask = 0;
    const uint16_t* table = nullptr;  // the step as a table when it is not bitwise
    bool folded = false;              // word_step holds the step (for the vector kernels)
    WordStep word_step;
    VectorKernel kernel = VectorKernel::kAvx512;  // the widest kernels to use where the CPU has them
};

// The step as the plan holds it, on one word.
struct BitwiseWordStep {
    uint16_t and_mask, xor_mask;
    uint16_t operator()(uint16_t w) const { return static_cast<uint16_t>((w & and_mask) ^ xor_mask); }
};

struct TableWordStep {
    const uint16_t* table;
    uint16_t operator()(uint16_t w) const { return table[w]; }
};

// Word `slot` of a row of little-endian words.
inline uint16_t slot_word(const uint8_t* row, uint32_t slot) {
    uint16_t w;
    std::memcpy(&w, row + 2 * size_t{slot}, sizeof w);
    return w;
}

// True, and the plan, when the pattern's layout has this path. `table`
// (65536 entries) receives the step's table if one is needed.
bool prepare_slot_delivery(const BoardRecord& record, std::span<const int32_t> pattern, const SampleStep& step,
                           std::span<uint16_t, 65536> table, SlotPlan& plan);
// What deinterleave_chunk sets for a chunk of `words` words:
// chunk_channel_samples and the pattern phase; returns the values placed.
uint32_t slot_layout_counts(const SlotPlan& plan, BoardRecord& record, size_t words, int32_t& pattern_phase);
// Fills the targets, count[c] samples each (at most the block slot_layout_counts sized).
void slot_deliver(const SlotPlan& plan, std::span<const uint8_t> raw, const ChunkTargets& targets);

}  // namespace kavrel::brdctl
