// De-interleaving rows of 16-bit words whose channels each hold one run of
// R consecutive words per row: run j of row r goes to out[j] at r*R .. r*R+R-1.
// A portable loop, and AVX-512 kernels for rows of 1..64 words (powers of
// two) in 1, 2, 4, 8 or 16 runs, picked at run time.
#pragma once

#include <cstdint>

#include "brdctl/core/board_record.h"

namespace kavrel::brdctl {

inline constexpr uint32_t kMaxRuns = kChannelSlots;

struct RowLayout {
    uint32_t row_words = 0;   // L
    uint32_t run_words = 0;   // R
    uint32_t runs = 0;        // K = L / R
};

// Destinations of one call: out[j] (nullptr: run j is not delivered) takes
// at most limit[j] words. Words are (word AND and_mask) XOR xor_mask.
struct RowTargets {
    uint16_t* out[kMaxRuns] = {};
    uint64_t limit[kMaxRuns] = {};
    uint16_t and_mask = 0xFFFF;
    uint16_t xor_mask = 0;
};

// True when transpose_rows has a vector kernel for the layout on this CPU.
bool transpose_has_vector_kernel(const RowLayout& layout);

// Rows 0..rows-1 of `words` (little-endian 16-bit words). `vector` picks the
// AVX-512 kernel where it applies; the result is the same either way.
void transpose_rows(const uint8_t* words, uint64_t rows, const RowLayout& layout, const RowTargets& targets,
                    bool vector);

}  // namespace kavrel::brdctl
