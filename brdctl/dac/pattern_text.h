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
// The file is read in large blocks. Lines of signed numbers between
// delimiters, the usual ones, are parsed from character class masks
// (text_masks.h): where the CPU has vector arithmetic, runs of lines that
// each hold exactly the values wanted, of up to seven digits, by the
// positions of their numbers' last digits and line feeds (uniform_windows.h,
// all in AVX-512 registers where the CPU has them) and the values at those
// positions (text_numbers.h); others of up to eight digits a number at a
// time. Every other line goes by a character loop that looks no further
// than its own read, so a long line costs time in proportion to its length.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "brdctl/dac/text_masks.h"
#include "brdctl/dac/text_numbers.h"
#include "brdctl/dac/uniform_windows.h"

namespace kavrel::brdctl {

inline constexpr size_t kPatternLineRead = 79;
inline constexpr uint32_t kMaxValuesPerLine = 10;

class PatternTextReader {
public:
    // `values_per_line` at most kMaxValuesPerLine. The vector kernels are
    // those of the CPU up to `ceiling` (kPortable: none).
    PatternTextReader(std::FILE* file, std::string_view delimiters, uint32_t values_per_line,
                      TextKernel ceiling = TextKernel::kAvx512);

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
    char* data() { return buffer_.data() + kFrontMargin; }
    template <bool kPlainDigits>
    size_t read_lines(int32_t* out, size_t max_lines);
    // Simple lines (signed numbers of at most eight digits between
    // delimiters) from `line` on, parsed from their class masks, until one
    // is not simple, max_lines are read or `line` reaches safe_end; moves
    // `line` past them and returns how many.
    size_t simple_lines(const char*& line, const char* data_end, const char* safe_end, int32_t* out,
                        size_t max_lines);
    // Lines that each hold exactly values_per_line numbers of at most seven
    // digits and are simple otherwise, from `line` on, which must follow a
    // line feed; as simple_lines, at most kUniformLines of them.
    size_t uniform_lines(const char*& line, const char* data_end, const char* safe_end, int32_t* out,
                         size_t max_lines);
    // The windows of such a run (uniform_windows.h), one at a time.
    WindowPositions scan_windows(const char* first, const char* safe_end, size_t max_lines);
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

    // Before the data, so that the characters before the first line can be
    // loaded with its numbers: line feeds.
    static constexpr size_t kFrontMargin = 8;
    static constexpr size_t kUniformLines = 1024;

    std::FILE* file_;
    uint32_t values_per_line_;
    CharClass class_[256];
    bool plain_digits_;  // no digit is a delimiter: digits can be read eight at a time
    bool minus_signs_;   // '-' is no delimiter
    bool uniform_;       // uniform_lines is worth trying
    bool vector_windows_;  // its windows scanned and lines checked in AVX-512 registers
    size_t simple_run_ = 0;
    TextClassifier classifier_;
    std::vector<char> buffer_;
    // For uniform_lines: where the numbers end, the line feeds, and where
    // the line after each line starts, from the first line.
    std::vector<uint32_t> number_ends_;
    std::vector<uint32_t> line_feeds_;
    std::vector<uint32_t> next_lines_;
    size_t begin_ = 0;
    size_t end_ = 0;
    bool at_end_ = false;
    bool failed_ = false;
};

}  // namespace kavrel::brdctl
