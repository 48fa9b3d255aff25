// The one-pass slot delivery by blocks of 128 rows of a multiple of 8 slots
// (other rows taken two, four or eight at once, up to 96 slots): a block is
// first turned slot-major (each slot's 128 words side by side) in a scratch
// area that stays in the first cache level, then each channel's share of it
// leaves in whole cache lines. Single-word stores into many channel targets
// at once (32, often a power of two apart, so in the same cache sets) would
// evict each other's lines between stores. With AVX-512 (with VBMI2 and
// GFNI) or AVX2 the turning is done in vector registers with the word step
// fused in, for any layout (channels of 2, 4 or 8 places a row interleave
// their slots in whole vectors, others turn theirs back to rows); the
// AVX-512 form also writes targets past the cache where asked.
// Otherwise a portable loop, for layouts whose channels all take one slot
// of the row. Other layouts keep the row by row path.
#pragma once

#include <cstdint>
#include <span>

#include "brdctl/adc/delivery.h"
#include "brdctl/adc/slot_delivery.h"

namespace kavrel::brdctl {

// Whole blocks of rows, where the layout goes by blocks on this CPU: channel
// i of the plan takes at most its first full_rows[i] rows, and done[i]
// receives how many it took (0: the rows are all left to the caller).
void deliver_slot_blocks(const SlotPlan& plan, std::span<const uint8_t> raw, const uint64_t* full_rows,
                         const ChunkTargets& targets, uint64_t* done);

}  // namespace kavrel::brdctl
