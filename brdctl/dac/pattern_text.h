// Pattern text files as the converter reads them. Lines are read as a
// line-at-a-time read of at most 79 characters would give them: a longer
// line goes on as a further line (so a line of exactly 79 characters is
// followed by an empty one), and the last line counts also without a line
// break. Values are separated by any character of the delimiter set, runs
// counting as one; each is the leading decimal integer of its item (white
// space and a sign before the digits allowed, anything else ends it, no
// digits give 0, the 32-bit range saturates). A NUL ends the text of its
// line.
//
// The file is read in large blocks. Lines of signed numbers of up to eight
// digits between delimiters, the usual ones, are parsed from character
// class masks (text_masks.h); every other line by a character loop that
// looks no further than its own read, so a long line costs time in
// proportion to its length. Digits are read eight characters at a time in
// a 64-bit word (first character in the lowest byte).
#pragma once

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "brdctl/dac/text_masks.h"

namespace kavrel::brdctl {

inline constexpr size_t kPatternLineRead = 79;
inline constexpr uint32_t kMaxValuesPerLine = 10;

class PatternTextReader {
public:
    // `values_per_line` at most kMaxValuesPerLine; `vector` false keeps the
    // portable class masks.
    PatternTextReader(std::FILE* file, std::string_view delimiters, uint32_t values_per_line, bool vector = true);

    // Reads up to max_lines lines, values_per_line values each into `out`
    // (missing values 0, further values ignored). Returns the lines read; 0
    // at the end of the file or after a read error.
    size_t read(int32_t* out, size_t max_lines);
    bool failed() const { return failed_; }
    TextKernel kernel() const { return classifier_.kernel(); }

private:
    // The first three end a value's item.
    enum CharClass : uint8_t { kDelimiter, kLineFeed, kEnd, kOther, kSpace, kSign, kDigit };

    void refill();
    template <bool kPlainDigits>
    size_t read_lines(int32_t* out, size_t max_lines);
    // Simple lines (signed numbers of at most eight digits between
    // delimiters) from `line` on, parsed from their class masks, until one
    // is not simple, max_lines are read or `line` reaches safe_end; moves
    // `line` past them and returns how many.
    size_t simple_lines(const char*& line, const char* data_end, const char* safe_end, int32_t* out,
                        size_t max_lines);
    // One line by the character loop; returns where the next one starts.
    template <bool kPlainDigits>
    const char* any_line(const char* line, const char* data_end, int32_t* values) const;
    // Parses the line at p up to its line feed, which lies within its read.
    template <bool kPlainDigits>
    const char* parse_to_line_feed(const char* p, int32_t* values) const;
    // Parses the line that starts at p and ends after its line feed or at
    // `limit`; returns where the next line starts.
    const char* parse_line(const char* p, const char* limit, int32_t* values) const;
    CharClass at(const char* p) const { return class_[static_cast<uint8_t>(*p)]; }

    std::FILE* file_;
    uint32_t values_per_line_;
    CharClass class_[256];
    bool plain_digits_;  // no digit is a delimiter: digits can be read eight at a time
    TextClassifier classifier_;
    std::vector<char> buffer_;
    size_t begin_ = 0;
    size_t end_ = 0;
    bool at_end_ = false;
    bool failed_ = false;
};

inline constexpr uint64_t kByteOnes = 0x0101010101010101ULL;
inline constexpr uint64_t kByteHighBits = 0x8080808080808080ULL;

inline uint64_t load_characters(const char* p) {
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return word;
}

// Leading digit characters of the word, 0 to 8. A borrow or carry only
// starts at a non-digit, so the first non-digit is found exactly.
inline unsigned leading_digits(uint64_t word) {
    const uint64_t t = word - 0x30 * kByteOnes;
    const uint64_t non_digit = (t | (t + 0x76 * kByteOnes)) & kByteHighBits;
    return non_digit ? static_cast<unsigned>(std::countr_zero(non_digit)) / 8 : 8;
}

// The value of the first n (1 to 8) characters of the word, all digits.
inline uint64_t digits_value(uint64_t word, unsigned n) {
    uint64_t t = (word - 0x30 * kByteOnes) << (8 * (8 - n));  // later characters out, leading zeros in
    t = t * 10 + (t >> 8);
    t = (((t & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32))) +
         (((t >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32)))) >> 32;
    return t;
}

}  // namespace kavrel::brdctl
