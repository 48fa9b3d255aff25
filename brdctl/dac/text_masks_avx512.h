// The character classes of 64 bytes of pattern text in one AVX-512 register,
// for the class masks and for the reader's vector window scan.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "brdctl/core/vector_kernels.h"
#include "brdctl/dac/text_masks.h"

#ifdef KAVREL_VECTOR_KERNELS

namespace kavrel::brdctl {

KAVREL_AVX512BW inline uint64_t avx512_equal(__m512i v, char c) {
    return static_cast<uint64_t>(_mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(c)));
}

// A delimiter set of at most eight, each in every byte of a register.
struct Avx512Delimiters {
    __m512i c[8];
    size_t n = 0;
};

KAVREL_AVX512BW inline Avx512Delimiters avx512_delimiters(std::string_view set) {
    Avx512Delimiters d;
    for (const char c : set) d.c[d.n++] = _mm512_set1_epi8(c);
    return d;
}

KAVREL_AVX512BW inline uint64_t avx512_delimiters_in(__m512i v, const Avx512Delimiters& set) {
    __mmask64 m = 0;
    for (size_t i = 0; i < set.n; ++i) m |= _mm512_cmpeq_epi8_mask(v, set.c[i]);
    return m;
}

KAVREL_AVX512BW inline uint64_t avx512_digits_in(__m512i v) {
    return _mm512_cmplt_epu8_mask(_mm512_sub_epi8(v, _mm512_set1_epi8('0')), _mm512_set1_epi8(10));
}

KAVREL_AVX512BW inline TextClasses avx512_classes(__m512i v, const Avx512Delimiters& set) {
    TextClasses r{};
    r.line_feed = avx512_equal(v, '\n');
    r.digit = avx512_digits_in(v);
    r.delimiter = avx512_delimiters_in(v, set);
    r.minus = avx512_equal(v, '-');
    r.plus_or_minus = r.minus | avx512_equal(v, '+');
    r.carriage_return = avx512_equal(v, '\r');
    return r;
}

// `set` at most eight delimiters.
KAVREL_AVX512BW inline TextClasses avx512_classes(const char* text, std::string_view set) {
    return avx512_classes(_mm512_loadu_si512(text), avx512_delimiters(set));
}

}  // namespace kavrel::brdctl

#endif
