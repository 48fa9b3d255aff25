// Unpacking a bit stream of equal-width fields (the chunk's bit stream: word
// by word, most significant bit first) into 16-bit values. A portable loop
// and an AVX-512 VBMI kernel, picked at run time.
#pragma once

#include <cstdint>
#include <span>

#include "brdctl/adc/row_transpose.h"

namespace kavrel::brdctl {

struct FieldStream {
    uint32_t width = 16;  // bits per field, 1..32
    uint32_t lsb = 0;     // each field lands at bits lsb.. of its value
    uint16_t and_mask = 0xFFFF;
    uint16_t xor_mask = 0;
};

// out[i] = low 16 bits of (((field first+i) << lsb) AND and_mask) XOR
// xor_mask, for i < out.size(); every field lies within `raw`.
void unpack_fields(std::span<const uint8_t> raw, uint64_t first, const FieldStream& stream, std::span<uint16_t> out,
                   bool vector);

// A packing group of equal fields whose channels each hold one run of R
// consecutive fields (rows.row_words fields per group).
struct FieldRuns {
    RowLayout rows;
    FieldStream stream;
    uint64_t group_bits = 0;
};

// Unpacks the leading samples of every run straight into its target (as
// transpose_rows of the unpacked fields would), where the vector kernel
// applies; returns how many samples per run it did (the same for every run,
// 0 when it does not apply). The caller finishes the rest.
uint64_t unpack_field_runs(std::span<const uint8_t> raw, uint64_t groups, const FieldRuns& runs,
                           const RowTargets& targets, bool vector);

}  // namespace kavrel::brdctl
