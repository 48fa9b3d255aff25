// Output rows of the converter, built from one block of converted lines:
// bytes interleaved by the channel codes of the caller, or fields packed
// into one continuous bit stream by the session's bit-packing pattern, as
// the sizing and the converter read it from the record (one entry per field
// of a packed row).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "brdctl/core/board_record.h"
#include "brdctl/dac/pattern_conversion.h"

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
[[nodiscard]] int32_t read_bitpack_layout(const BoardRecord& record, BitpackLayout& out);

// The codes of one block: `lines` lines of `values_per_line` columns.
struct LineBlock {
    const int32_t* codes;
    size_t lines;
    uint32_t values_per_line;

    // Column numbers count from 1. A line the block does not hold, or a
    // column beyond the line's values, reads code 0, as an unwritten line
    // store would.
    int32_t code(int64_t line, uint64_t column) const {
        if (line < 0 || static_cast<uint64_t>(line) >= lines || column < 1 || column > values_per_line) return 0;
        return codes[static_cast<size_t>(line) * values_per_line + column - 1];
    }
};

// Byte i of a row: channel code ch = byte_channels[i]; 0 gives a zero
// byte, otherwise column |ch| of line count(|ch|) x row + index(i) - 1,
// its high byte for ch > 0, its low byte for ch < 0.
class InterleavedRows {
public:
    // KAVREL_BEYOND_LIMITS for more bytes than the format-pattern tables
    // hold, or a channel code beyond the per-channel counts.
    int32_t prepare(const BoardRecord& record, std::span<const int32_t> byte_channels);
    void write(const LineBlock& block, uint64_t rows, PatternOutput& out);

private:
    struct Byte {
        uint32_t column;  // 0: a zero byte
        uint32_t stride;  // lines per row of the channel
        int64_t first_line;
        uint32_t shift;
    };
    // Where byte i of the next row comes from in the block's codes.
    struct Source {
        size_t index;
        size_t step;  // from row to row
        uint32_t shift;
        uint32_t mask;  // 0 for a zero byte
    };
    bool within(const LineBlock& block, uint64_t rows) const;
    // Uniform rows whose bytes all lie in the first 16 bytes of their codes
    // by one byte shuffle each; returns how many rows it wrote (those whose
    // 16 bytes lie in the block), 0 where it does not apply.
    uint64_t shuffled_rows(const LineBlock& block, uint64_t rows, size_t row_step, PatternOutput& out) const;
    std::vector<Byte> bytes_;
    std::vector<Source> sources_;
};

// Field k of a row: channel c, sample s, bits m..l. A data field appends
// bits m + o down to l + o of the code in column c of line row x smax + s - 1
// (o = 16 - numberofbits); a filler field appends m - l zero bits. Bits
// carry over from row to row and block to block; a last incomplete byte is
// never written.
class PackedRows {
public:
    // KAVREL_BEYOND_LIMITS for a layout read_bitpack_layout refuses, or a
    // data field outside bits 31..0 of the code.
    int32_t prepare(const BoardRecord& record);
    void write(const LineBlock& block, uint64_t rows, PatternOutput& out);
    const BitpackLayout& layout() const { return layout_; }

private:
    void append(uint64_t bits, uint32_t count, PatternOutput& out) {
        pending_ = pending_ << count | bits;
        pending_bits_ += count;
        while (pending_bits_ >= 8) {
            pending_bits_ -= 8;
            out.put(static_cast<uint8_t>(pending_ >> pending_bits_));
        }
    }

    BitpackLayout layout_;
    int64_t offset_ = 0;
    uint64_t pending_ = 0;  // fewer than 8 bits wait here between fields
    uint32_t pending_bits_ = 0;
};

}  // namespace kavrel::brdctl
