// The one-pass slot delivery by blocks of 32 rows, for rows of a multiple
// of 8 slots: a block is first turned slot-major (each slot's 32 words side
// by side) in a scratch area that stays in the first cache level, then each
// channel's share of it leaves in whole cache lines. Single-word stores
// into many channel targets at once (32, often a power of two apart, so in
// the same cache sets) would evict each other's lines between stores. With
// AVX2 the turning is 8 x 16 transposes in vector registers with the word
// step fused in; otherwise a portable loop, used where every channel takes
// one slot of the row.
#pragma once

#include <cstdint>

#include "brdctl/adc/delivery.h"
#include "brdctl/adc/slot_delivery.h"

namespace kavrel::brdctl {

inline constexpr uint64_t kSlotBlockRows = 32;

// True when the plan's rows go by blocks on this CPU.
bool slot_blocks_apply(const SlotPlan& plan);

// Blocks 0..blocks-1 of `raw`; channel i of the plan receives the first
// channel_blocks[i] of them (at most `blocks`).
void deliver_slot_blocks(const SlotPlan& plan, const uint8_t* raw, uint64_t blocks, const uint64_t* channel_blocks,
                         const ChunkTargets& targets);

}  // namespace kavrel::brdctl
