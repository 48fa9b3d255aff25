// Character classes of 64 bytes of pattern text as bit masks (bit i for
// byte i): line feeds, digits, delimiters, signs, minus signs and the
// rest. AVX-512 or AVX2 where the CPU has them (picked at run time), a
// portable loop otherwise; the masks are the same either way.
#pragma once

#include <cstdint>
#include <string_view>

#if defined(__x86_64__)
#include <immintrin.h>
#define KAVREL_TEXT_VECTORS 1
#endif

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

enum class TextKernel { kPortable, kAvx2, kAvx512 };

// The classes as the kernels compare them, before finish_masks settles
// which class wins.
struct RawTextMasks {
    uint64_t line_feed, digit, delimiter, plus_or_minus, minus, carriage_return;
};

// Delimiters win over every class but the line feed, as in the reader.
inline TextMasks finish_masks(const RawTextMasks& r) {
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

#ifdef KAVREL_TEXT_VECTORS

[[gnu::always_inline]] __attribute__((target("avx2"))) inline uint64_t avx2_byte_mask(__m256i low, __m256i high,
                                                                                      char c) {
    const __m256i v = _mm256_set1_epi8(c);
    const auto lo = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, v)));
    const auto hi = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, v)));
    return uint64_t{hi} << 32 | lo;
}

// c - '0' below 10, unsigned: min(c - '0', 9) == c - '0'.
[[gnu::always_inline]] __attribute__((target("avx2"))) inline uint32_t avx2_half_digits(__m256i v) {
    const __m256i d = _mm256_sub_epi8(v, _mm256_set1_epi8('0'));
    return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(d, _mm256_set1_epi8(9)), d)));
}

// The AVX2 kernel, inline so that a caller built for AVX2 keeps the masks
// in registers.
[[gnu::always_inline]] __attribute__((target("avx2"))) inline TextMasks classify_avx2(const char* text, const char* set,
                                                                                      int set_size) {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + 32));
    RawTextMasks r{};
    r.line_feed = avx2_byte_mask(low, high, '\n');
    r.digit = uint64_t{avx2_half_digits(high)} << 32 | avx2_half_digits(low);
    for (int i = 0; i < set_size; ++i) r.delimiter |= avx2_byte_mask(low, high, set[i]);
    r.minus = avx2_byte_mask(low, high, '-');
    r.plus_or_minus = r.minus | avx2_byte_mask(low, high, '+');
    r.carriage_return = avx2_byte_mask(low, high, '\r');
    return finish_masks(r);
}

#endif

class TextClassifier {
public:
    // The delimiter set as the reader takes it (a line feed in it stays a
    // line feed). `vector` false keeps the portable loop.
    TextClassifier(std::string_view delimiters, bool vector);
    // The classes of text[0..63].
    TextMasks classify(const char* text) const;
    TextKernel kernel() const { return kernel_; }
    // The delimiters the vector kernels compare with.
    const char* vector_set() const { return set_; }
    int vector_set_size() const { return set_size_; }

private:
    TextKernel kernel_ = TextKernel::kPortable;
    bool delimiter_[256] = {};
    char set_[8] = {};  // the delimiters, for the vector kernels (at most 8)
    int set_size_ = 0;
};

}  // namespace kavrel::brdctl
