// The character classes of 64 bytes of pattern text in one AVX-512 register,
// for the class masks and for the reader's vector window scan.
#pragma once

#include <string_view>

#include "brdctl/core/vector_kernels.h"
#include "brdctl/dac/text_masks.h"

#ifdef KAVREL_VECTOR_KERNELS

namespace kavrel::brdctl {

KAVREL_AVX512BW inline uint64_t avx512_equal(__m512i v, char c) {
    return static_cast<uint64_t>(_mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(c)));
}

// `set` at most eight delimiters.
KAVREL_AVX512BW inline TextClasses avx512_classes(const char* text, std::string_view set) {
    const __m512i v = _mm512_loadu_si512(text);
    TextClasses r{};
    r.line_feed = avx512_equal(v, '\n');
    const __m512i d = _mm512_sub_epi8(v, _mm512_set1_epi8('0'));
    r.digit = static_cast<uint64_t>(_mm512_cmplt_epu8_mask(d, _mm512_set1_epi8(10)));
    for (const char c : set) r.delimiter |= avx512_equal(v, c);
    r.minus = avx512_equal(v, '-');
    r.plus_or_minus = r.minus | avx512_equal(v, '+');
    r.carriage_return = avx512_equal(v, '\r');
    return r;
}

}  // namespace kavrel::brdctl

#endif
