#include "brdctl/dac/uniform_windows.h"

#include <bit>

#include "brdctl/core/vector_kernels.h"
#include "brdctl/dac/pattern_text.h"
#include "brdctl/dac/text_masks.h"
#include "brdctl/dac/text_masks_avx512.h"

namespace kavrel::brdctl {

bool vector_window_scan() { return cpu_has_avx512vbmi2(); }

#ifdef KAVREL_VECTOR_KERNELS

KAVREL_VECTOR_CODE_BEGIN

namespace {

KAVREL_AVX512VBMI2 TextMasks window_masks(const char* window, std::string_view delimiters) {
    return masks_of(avx512_classes(window, delimiters));
}

// The positions of the set bits, plus `offset`, appended at out[count]: the
// bit numbers compressed as bytes, widened 16 at a time.
KAVREL_AVX512VBMI2 void append_positions(uint64_t bits, uint32_t offset, uint32_t* out, size_t& count) {
    const __m512i bit_numbers =
        _mm512_set_epi8(63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46, 45, 44, 43, 42, 41, 40,
                        39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16,
                        15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    const __m512i set = _mm512_maskz_compress_epi8(bits, bit_numbers);
    const __m512i base = _mm512_set1_epi32(static_cast<int>(offset));
    const auto n = static_cast<size_t>(std::popcount(bits));
    uint32_t* at = out + count;
    _mm512_storeu_si512(at, _mm512_add_epi32(_mm512_cvtepu8_epi32(_mm512_castsi512_si128(set)), base));
    if (n > 16)
        _mm512_storeu_si512(at + 16, _mm512_add_epi32(_mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(set, 1)), base));
    if (n > 32) {
        _mm512_storeu_si512(at + 32, _mm512_add_epi32(_mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(set, 2)), base));
        _mm512_storeu_si512(at + 48, _mm512_add_epi32(_mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(set, 3)), base));
    }
    count += n;
}

}  // namespace

KAVREL_AVX512VBMI2 WindowPositions scan_windows_avx512(const char* first, const char* safe_end, size_t max_lines,
                                                       std::string_view delimiters, uint32_t* ends,
                                                       size_t numbers_limit, uint32_t* feeds) {
    WindowPositions p;
    const char* window = first;
    TextMasks cur = window_masks(window, delimiters), next = window_masks(window + 64, delimiters);
    uint64_t separator_before = 1;  // what precedes a line start ends an item
    while (p.numbers <= numbers_limit) {
        const uint64_t bad = unsimple_characters(cur, next, separator_before);
        const auto offset = static_cast<uint32_t>(window - first);
        const uint64_t last_digits = cur.digit & ~(cur.digit >> 1 | next.digit << 63);
        append_positions(last_digits, offset, ends, p.numbers);
        append_positions(cur.line_feed, offset, feeds, p.line_feeds);
        if (bad != 0) {
            p.first_bad = offset + static_cast<uint32_t>(std::countr_zero(bad));
            break;
        }
        window += 64;
        const char* line_in_progress = p.line_feeds ? first + feeds[p.line_feeds - 1] + 1 : first;
        if (p.line_feeds >= max_lines || window >= safe_end ||
            window - line_in_progress >= static_cast<std::ptrdiff_t>(kPatternLineRead))
            break;
        separator_before = (cur.delimiter | cur.line_feed) >> 63;
        cur = next;
        next = window_masks(window + 64, delimiters);
    }
    return p;
}

KAVREL_VECTOR_CODE_END

#else

WindowPositions scan_windows_avx512(const char*, const char*, size_t, std::string_view, uint32_t*, size_t,
                                    uint32_t*) {
    return {};
}

#endif

}  // namespace kavrel::brdctl
