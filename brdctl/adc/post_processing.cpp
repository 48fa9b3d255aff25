#include "brdctl/adc/post_processing.h"

#include <bit>

namespace kavrel::brdctl {

namespace {

// Shift counts are taken modulo 32; the sign picks the direction.
uint32_t shift(uint32_t value, int32_t operand) {
    if (operand > 0) return value >> (operand % 32);
    const int64_t left = -static_cast<int64_t>(operand);
    return value << (left % 32);
}

bool shift_is_identity(int32_t operand) {
    return (operand > 0 ? operand : -static_cast<int64_t>(operand)) % 32 == 0;
}

}  // namespace

uint32_t apply_post_processing(uint32_t value, const PostProcessing& post) {
    for (int32_t i = 0; i < post.count; ++i) {
        const int32_t operand = post.operands[i];
        switch (post.ops[i]) {
        case kPostShift: value = shift(value, operand); break;
        case kPostXor: value ^= static_cast<uint32_t>(operand); break;
        case kPostAnd: value &= static_cast<uint32_t>(operand); break;
        case kPostOr: value |= static_cast<uint32_t>(operand); break;
        case kPostNot: value = ~value; break;
        default: break;
        }
    }
    return value;
}

uint32_t reverse_bits(uint32_t value, int32_t bits) {
    if (bits <= 0) return 0;
    if (bits > 32) bits = 32;
    uint32_t out = 0;
    for (int32_t i = 0; i < bits; ++i) out |= ((value >> i) & 1u) << (bits - 1 - i);
    return out;
}

bool fold_bitwise(const SampleStep& step, uint32_t& and_mask, uint32_t& xor_mask) {
    if (step.reverse) return false;
    // (x AND a) XOR b is closed under AND, OR, XOR and NOT:
    // AND m: a&m, b&m.  OR m: a&~m, b|m.  XOR m: b^m.  NOT: b^~0.
    uint32_t a = ~0u, b = 0;
    for (int32_t i = 0; i < step.post.count; ++i) {
        const uint32_t m = static_cast<uint32_t>(step.post.operands[i]);
        switch (step.post.ops[i]) {
        case kPostShift:
            if (!shift_is_identity(step.post.operands[i])) return false;
            break;
        case kPostXor: b ^= m; break;
        case kPostAnd: a &= m; b &= m; break;
        case kPostOr: a &= ~m; b |= m; break;
        case kPostNot: b = ~b; break;
        default: break;
        }
    }
    and_mask = a;
    xor_mask = b;
    return true;
}

bool fold_word_step(const SampleStep& step, WordStep& folded) {
    if (step.reverse && (step.bits < 1 || step.bits > 16)) return false;
    WordStep w;
    w.reverse = step.reverse;
    w.bits = step.bits;
    // With the reversal done, the post-processing alone: each output bit is
    // a constant (its value at 0) or one input bit moved by the same shift.
    const SampleStep post{false, 16, step.post};
    const uint16_t at_zero = static_cast<uint16_t>(post(0));
    uint16_t passed = 0;
    bool shift_known = false;
    for (int32_t j = 0; j < 16; ++j) {
        const uint16_t image = static_cast<uint16_t>(post(1u << j) ^ at_zero);
        if (image == 0) continue;
        if (!std::has_single_bit(image)) return false;
        const int32_t shift = j - std::countr_zero(image);
        if (shift_known && shift != w.shift) return false;
        w.shift = shift;
        shift_known = true;
        passed |= image;
    }
    w.and_mask = passed;
    w.xor_mask = at_zero;
    for (uint32_t v = 0; v < 65536; ++v)
        if (w(static_cast<uint16_t>(v)) != static_cast<uint16_t>(step(v))) return false;
    folded = w;
    return true;
}

}  // namespace kavrel::brdctl
