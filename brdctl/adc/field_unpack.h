// Unpacking a bit stream of equal-width fields (the chunk's bit stream: word
// by word, most significant bit first) into 16-bit values. A portable loop
// and an AVX-512 VBMI kernel, picked at run time.
#pragma once

#include <cstdint>
#include <span>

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

}  // namespace kavrel::brdctl
