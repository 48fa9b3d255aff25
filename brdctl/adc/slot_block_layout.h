// What the block path's kernels share: the rows turned at a time, the
// scratch area a block is turned into, and the AVX-512 form of the loop.
#pragma once

#include <cstdint>
#include <type_traits>

#include "brdctl/adc/delivery.h"
#include "brdctl/adc/slot_delivery.h"
#include "brdctl/core/vector_kernels.h"

namespace kavrel::brdctl {

// Rows turned at a time: 128 give each channel's target whole cache lines
// in a row (with 32 channels of one slot, 32 rows left each target a line
// at a time, and the targets' lines crowded out one another).
inline constexpr uint64_t kSlotBlockRows = 128;
inline constexpr uint32_t kGroupSlots = 8;
inline constexpr uint32_t kMaxBlockSlots = kMaxRowSlots / kGroupSlots * kGroupSlots;

// Slot s of the block's rows at words[s * kSlotBlockRows].
struct alignas(64) SlotScratch {
    uint16_t words[kMaxBlockSlots * kSlotBlockRows];
};

// A folded step's forms, for kernels built per form so that each does no
// more than it needs: the mask and flip alone, after a shift one way, after
// a full 16-bit reversal, or after a reversal, its drop and a shift.
enum class StepShape { kMaskFlip, kRight, kLeft, kReverse, kReverseShift };

inline StepShape step_shape(const WordStep& w) {
    if (!w.reverse) return w.shift == 0 ? StepShape::kMaskFlip : w.shift > 0 ? StepShape::kRight : StepShape::kLeft;
    return w.shift == 0 && w.bits == 16 ? StepShape::kReverse : StepShape::kReverseShift;
}

// Calls f with the step's form as a type's constant `value`.
template <class F>
void with_step_shape(const WordStep& w, F&& f) {
    using enum StepShape;
    switch (step_shape(w)) {
    case kMaskFlip: return f(std::integral_constant<StepShape, kMaskFlip>{});
    case kRight: return f(std::integral_constant<StepShape, kRight>{});
    case kLeft: return f(std::integral_constant<StepShape, kLeft>{});
    case kReverse: return f(std::integral_constant<StepShape, kReverse>{});
    case kReverseShift: return f(std::integral_constant<StepShape, kReverseShift>{});
    }
}

#ifdef KAVREL_VECTOR_KERNELS

// The step's shifts as the vector kernels take them; the kernels add the
// mask and flip at their width.
struct StepShifts {
    bool right;
    __m128i drop;   // 16 - bits, after the reversal of 16
    __m128i count;  // the shift
};

inline StepShifts step_shifts(const WordStep& w) {
    return {w.shift >= 0, _mm_cvtsi32_si128(16 - w.bits), _mm_cvtsi32_si128(w.shift >= 0 ? w.shift : -w.shift)};
}

#endif

// Blocks 0..blocks-1 of a plan whose rows hold a multiple of eight slots and
// whose step is folded; channel i takes its first channel_blocks[i]. Needs
// cpu_has_avx512gfni().
void deliver_blocks_avx512(const SlotPlan& plan, const uint8_t* raw, uint64_t blocks, const uint64_t* channel_blocks,
                           const ChunkTargets& targets);

}  // namespace kavrel::brdctl
