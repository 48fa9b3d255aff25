// What happens to every unpacked value before delivery: bit-order reversal
// and the host's post-processing table.
#pragma once

#include <cstdint>

namespace kavrel::brdctl {

enum PostOperation : int32_t {
    kPostShift = 0,  // operand > 0: logical right shift; <= 0: left shift by its negation
    kPostXor = 1,
    kPostAnd = 2,
    kPostOr = 3,
    kPostNot = 4,  // operand ignored; other codes do nothing
};

// The host's table: parallel arrays of codes and operands. A count of 0 or
// less means no operation.
struct PostProcessing {
    const int32_t* ops = nullptr;
    const int32_t* operands = nullptr;
    int32_t count = 0;
};

uint32_t apply_post_processing(uint32_t value, const PostProcessing& post);

// The low `bits` bits of value in reverse order (bit 0 becomes bit bits-1);
// higher bits are dropped. 0 for bits <= 0; bits above 32 count as 32.
uint32_t reverse_bits(uint32_t value, int32_t bits);

// The whole per-value step: reversal when asked, then the table.
struct SampleStep {
    bool reverse = false;
    int32_t bits = 16;
    PostProcessing post;

    uint32_t operator()(uint32_t value) const {
        if (reverse) value = reverse_bits(value, bits);
        return apply_post_processing(value, post);
    }
};

// The step folded into value AND and_mask XOR xor_mask, when it has that form
// (no reversal, no shift other than by a multiple of 32). False otherwise.
bool fold_bitwise(const SampleStep& step, uint32_t& and_mask, uint32_t& xor_mask);

}  // namespace kavrel::brdctl
