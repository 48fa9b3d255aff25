#include "brdctl/dac/text_masks.h"

#include "brdctl/core/vector_kernels.h"
#include "brdctl/dac/text_masks_avx512.h"

namespace kavrel::brdctl {

namespace {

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

KAVREL_AVX2 TextClasses classify_avx2(const char* text, std::string_view set) {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + 32));
    TextClasses r{};
    r.line_feed = avx2_mask(low, high, '\n');
    r.digit = avx2_digits(low, high);
    for (const char c : set) r.delimiter |= avx2_mask(low, high, c);
    r.minus = avx2_mask(low, high, '-');
    r.plus_or_minus = r.minus | avx2_mask(low, high, '+');
    r.carriage_return = avx2_mask(low, high, '\r');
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
    if (kernel_ == TextKernel::kAvx512) return masks_of(avx512_classes(text, vector_delimiters()));
    if (kernel_ == TextKernel::kAvx2) return masks_of(classify_avx2(text, vector_delimiters()));
#endif
    TextClasses r{};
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
    return masks_of(r);
}

}  // namespace kavrel::brdctl
