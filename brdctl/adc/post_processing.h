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

// The step on 16-bit words as vector kernels apply it: the reversal of the
// low `bits` bits when asked, one logical shift (right by shift > 0, left by
// -shift), then AND and_mask, XOR xor_mask. Shifts, masks and NOT move or
// fix single bits, so every step of 16-bit words with bits of 1..16 has
// this form; the low 16 bits of the step's result are what it gives.
struct WordStep {
    bool reverse = false;
    int32_t bits = 16;
    int32_t shift = 0;
    uint16_t and_mask = 0xFFFF;
    uint16_t xor_mask = 0;

    uint16_t operator()(uint16_t word) const {
        uint32_t v = reverse ? reverse_bits(word, bits) : word;
        v = shift >= 0 ? v >> shift : v << -shift;
        return static_cast<uint16_t>((v & and_mask) ^ xor_mask);
    }
};

// The step as a WordStep, checked against the step on every 16-bit word.
// False when it has no such form (reversal of more than 16 bits).
bool fold_word_step(const SampleStep& step, WordStep& folded);

}  // namespace kavrel::brdctl
