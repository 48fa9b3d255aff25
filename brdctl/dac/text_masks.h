// Character classes of 64 bytes of pattern text as bit masks (bit i for
// byte i): line feeds, digits, delimiters, signs, minus signs and the
// rest. AVX-512 or AVX2 where the CPU has them (picked at run time), a
// portable loop otherwise; the masks are the same either way.
#pragma once

#include <cstdint>
#include <string_view>

#include "brdctl/core/vector_kernels.h"

namespace kavrel::brdctl {

struct TextMasks {
    uint64_t line_feed = 0;
    uint64_t digit = 0;
    uint64_t delimiter = 0;  // never a line feed
    uint64_t sign = 0;       // '+' or '-' that is not a delimiter
    uint64_t minus = 0;      // '-' that is not a delimiter
    uint64_t other = 0;      // none of the above
    uint64_t carriage_return = 0;  // '\r' among the others

};

// The characters of each class, before the delimiters take theirs.
struct TextClasses {
    uint64_t line_feed, digit, delimiter, plus_or_minus, minus, carriage_return;
};

// Delimiters win over every class but the line feed, as in the reader.
inline TextMasks masks_of(const TextClasses& r) {
    TextMasks m;
    m.line_feed = r.line_feed;
    m.delimiter = r.delimiter & ~r.line_feed;
    m.digit = r.digit & ~m.delimiter;
    m.sign = r.plus_or_minus & ~m.delimiter;
    m.minus = r.minus & ~m.delimiter;
    m.other = ~(m.line_feed | m.delimiter | m.digit | m.sign);
    m.carriage_return = r.carriage_return & m.other;
    return m;
}

// Characters no simple line has: a simple line holds digits, delimiters and
// line feeds, a sign only right before a digit and right after a delimiter
// or a line start, a carriage return only right before a line feed. Bit i
// of the neighbour masks tells of the character after (or before) text[i].
inline uint64_t unsimple_characters(const TextMasks& cur, uint64_t digit_after, uint64_t separated_before,
                                    uint64_t line_feed_after) {
    const uint64_t line_end = cur.carriage_return & line_feed_after;
    return (cur.other & ~line_end) | (cur.sign & ~(digit_after & separated_before));
}
// The same with the neighbours taken from the masks of the windows beside.
inline uint64_t unsimple_characters(const TextMasks& cur, const TextMasks& next, uint64_t separator_before) {
    return unsimple_characters(cur, cur.digit >> 1 | next.digit << 63,
                               (cur.delimiter | cur.line_feed) << 1 | separator_before,
                               cur.line_feed >> 1 | next.line_feed << 63);
}

using TextKernel = VectorKernel;

class TextClassifier {
public:
    // The delimiter set as the reader takes it (a line feed in it stays a
    // line feed); the best kernel the CPU has up to `ceiling` (kPortable
    // keeps the portable loop).
    TextClassifier(std::string_view delimiters, TextKernel ceiling);
    // The classes of text[0..63].
    TextMasks classify(const char* text) const;
    TextKernel kernel() const { return kernel_; }
    // The delimiters as the vector kernels compare them.
    std::string_view vector_delimiters() const {
        return {set_, static_cast<size_t>(set_size_ < kVectorSet ? set_size_ : kVectorSet)};
    }

private:
    TextKernel kernel_ = TextKernel::kPortable;
    bool delimiter_[256] = {};
    static constexpr int kVectorSet = 8;
    char set_[kVectorSet] = {};  // the delimiters, for the vector kernels (at most 8)
    int set_size_ = 0;
};

}  // namespace kavrel::brdctl
