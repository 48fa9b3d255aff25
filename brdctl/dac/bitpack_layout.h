// The DAC session's bit-packing pattern as the sizing and the converter
// read it from the record: one entry per field of a packed row.
#pragma once

#include <cstdint>
#include <vector>

#include "brdctl/core/board_record.h"

namespace kavrel::brdctl {

inline constexpr uint32_t kMaxPackedFieldBits = 32;

struct PackedField {
    uint32_t channel;  // 0: filler of msb - lsb zero bits
    uint32_t sample;
    uint32_t msb;
    uint32_t lsb;
};

struct BitpackLayout {
    std::vector<PackedField> fields;
    uint64_t data_bits = 0;    // bits of the data fields in a row
    uint64_t filler_bits = 0;  // zero bits of the filler fields in a row
    uint32_t max_channel = 0;
    uint32_t max_sample = 0;
};

// KAVREL_BEYOND_LIMITS for an entry count beyond the record's tables, or an
// entry whose bounds are reversed or span more than 32 bits.
int32_t read_bitpack_layout(const BoardRecord& record, BitpackLayout& out);

}  // namespace kavrel::brdctl
