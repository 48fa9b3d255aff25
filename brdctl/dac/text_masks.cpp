#include "brdctl/dac/text_masks.h"

#include "brdctl/core/vector_kernels.h"

namespace kavrel::brdctl {

namespace {

struct Raw {
    uint64_t line_feed, digit, delimiter, plus_or_minus, minus, carriage_return;
};

// Delimiters win over every class but the line feed, as in the reader.
TextMasks finish(const Raw& r) {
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

#ifdef KAVREL_VECTOR_KERNELS

KAVREL_AVX2 uint64_t avx2_mask(__m256i low, __m256i high, char c) {
    const __m256i v = _mm256_set1_epi8(c);
    const auto lo = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, v)));
    const auto hi = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, v)));
    return uint64_t{hi} << 32 | lo;
}

// c - '0' below 10, unsigned: min(c - '0', 9) == c - '0'.
KAVREL_AVX2 uint32_t avx2_half_digits(__m256i v) {
    const __m256i d = _mm256_sub_epi8(v, _mm256_set1_epi8('0'));
    return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(d, _mm256_set1_epi8(9)), d)));
}

KAVREL_AVX2 uint64_t avx2_digits(__m256i low, __m256i high) {
    return uint64_t{avx2_half_digits(high)} << 32 | avx2_half_digits(low);
}

KAVREL_AVX2 Raw classify_avx2(const char* text, const char* set, int set_size) {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + 32));
    Raw r{};
    r.line_feed = avx2_mask(low, high, '\n');
    r.digit = avx2_digits(low, high);
    for (int i = 0; i < set_size; ++i) r.delimiter |= avx2_mask(low, high, set[i]);
    r.minus = avx2_mask(low, high, '-');
    r.plus_or_minus = r.minus | avx2_mask(low, high, '+');
    r.carriage_return = avx2_mask(low, high, '\r');
    return r;
}

KAVREL_AVX512BW uint64_t avx512_mask(__m512i v, char c) {
    return static_cast<uint64_t>(_mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(c)));
}

KAVREL_AVX512BW Raw classify_avx512(const char* text, const char* set, int set_size) {
    const __m512i v = _mm512_loadu_si512(text);
    Raw r{};
    r.line_feed = avx512_mask(v, '\n');
    const __m512i d = _mm512_sub_epi8(v, _mm512_set1_epi8('0'));
    r.digit = static_cast<uint64_t>(_mm512_cmplt_epu8_mask(d, _mm512_set1_epi8(10)));
    for (int i = 0; i < set_size; ++i) r.delimiter |= avx512_mask(v, set[i]);
    r.minus = avx512_mask(v, '-');
    r.plus_or_minus = r.minus | avx512_mask(v, '+');
    r.carriage_return = avx512_mask(v, '\r');
    return r;
}

#endif

}  // namespace

TextClassifier::TextClassifier(std::string_view delimiters, TextKernel ceiling) {
    for (const char d : delimiters) {
        const auto u = static_cast<uint8_t>(d);
        if (delimiter_[u]) continue;
        delimiter_[u] = true;
        if (set_size_ < static_cast<int>(sizeof set_)) set_[set_size_] = d;
        ++set_size_;
    }
#ifdef KAVREL_VECTOR_KERNELS
    if (set_size_ <= static_cast<int>(sizeof set_)) {
        if (ceiling >= TextKernel::kAvx512 && cpu_has_avx512bw())
            kernel_ = TextKernel::kAvx512;
        else if (ceiling >= TextKernel::kAvx2 && cpu_has_avx2())
            kernel_ = TextKernel::kAvx2;
    }
#else
    (void)ceiling;
#endif
}

TextMasks TextClassifier::classify(const char* text) const {
#ifdef KAVREL_VECTOR_KERNELS
    if (kernel_ == TextKernel::kAvx512) return finish(classify_avx512(text, set_, set_size_));
    if (kernel_ == TextKernel::kAvx2) return finish(classify_avx2(text, set_, set_size_));
#endif
    Raw r{};
    for (unsigned i = 0; i < 64; ++i) {
        const auto c = static_cast<uint8_t>(text[i]);
        const uint64_t bit = uint64_t{1} << i;
        if (c == '\n') r.line_feed |= bit;
        if (c >= '0' && c <= '9') r.digit |= bit;
        if (delimiter_[c]) r.delimiter |= bit;
        if (c == '-') r.minus |= bit;
        if (c == '+' || c == '-') r.plus_or_minus |= bit;
        if (c == '\r') r.carriage_return |= bit;
    }
    return finish(r);
}

}  // namespace kavrel::brdctl
