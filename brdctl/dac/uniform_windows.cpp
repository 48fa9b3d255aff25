#include "brdctl/dac/uniform_windows.h"

#include <bit>

#include "brdctl/core/vector_kernels.h"
#include "brdctl/dac/pattern_text.h"
#include "brdctl/dac/text_masks.h"
#include "brdctl/dac/text_masks_avx512.h"

namespace kavrel::brdctl {

bool vector_window_scan() { return cpu_has_avx512vbmi2(); }

size_t accepted_lines(const uint32_t* ends, const uint32_t* feeds, size_t candidates, uint32_t a, uint32_t first_bad,
                      uint32_t data, uint32_t safe, uint32_t* next_lines) {
    const uint32_t* last = ends + a - 1;
    size_t lines = 0;
    for (uint32_t start = 0; lines < candidates; last += a) {
        const uint32_t feed = feeds[lines];
        if (!((last[0] < feed) & (last[1] > feed) & (feed <= first_bad) & (feed - start < kPatternLineRead))) break;
        start = feed + (feed != data);
        next_lines[lines++] = start;
        if (start >= safe) break;
    }
    return lines;
}

#ifdef KAVREL_VECTOR_KERNELS

KAVREL_VECTOR_CODE_BEGIN

namespace {

// What the scan needs of a window: the last digits of its numbers, its
// line feeds, and the characters no simple line has there, with the
// characters before and after each one from loads a byte off.
struct NeighbourClasses {
    uint64_t last_digit, line_feed, bad;
};

KAVREL_AVX512VBMI2 NeighbourClasses neighbour_classes(const char* window, const Avx512Delimiters& set) {
    const TextMasks cur = masks_of(avx512_classes(_mm512_loadu_si512(window), set));
    const __m512i before = _mm512_loadu_si512(window - 1);
    const __m512i after = _mm512_loadu_si512(window + 1);
    // Digits are never line feeds, so a digit that is a delimiter is one.
    const uint64_t digit_after = avx512_digits_in(after) & ~avx512_delimiters_in(after, set);
    const uint64_t separated = avx512_equal(before, '\n') | avx512_delimiters_in(before, set);
    const uint64_t bad = unsimple_characters(cur, digit_after, separated, avx512_equal(after, '\n'));
    return {cur.digit & ~digit_after, cur.line_feed, bad};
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

// For the sixteen lines from `line` (those of `valid`): where the last
// number of each ends, and the number after it. Loaded and spread for one
// or two numbers a line, the usual files; gathered otherwise.
struct NumberPair {
    __m512i last, after;
};

// p[1], p[3], ... p[31], of those the masks let be read.
KAVREL_AVX512VBMI2 __m512i odd_entries(const uint32_t* p, __mmask16 low, __mmask16 high) {
    const __m512i odd = _mm512_set_epi32(31, 29, 27, 25, 23, 21, 19, 17, 15, 13, 11, 9, 7, 5, 3, 1);
    return _mm512_permutex2var_epi32(_mm512_maskz_loadu_epi32(low, p), odd, _mm512_maskz_loadu_epi32(high, p + 16));
}

KAVREL_AVX512VBMI2 NumberPair line_numbers(const uint32_t* ends, size_t line, __mmask16 valid, uint32_t a) {
    const uint32_t* from = ends + line * a;
    if (a == 1) return {_mm512_maskz_loadu_epi32(valid, from), _mm512_maskz_loadu_epi32(valid, from + 1)};
    if (a == 2) {
        const auto lines = static_cast<unsigned>(std::popcount(static_cast<unsigned>(valid)));
        const uint32_t room = lines == 16 ? ~0u : (1u << (2 * lines)) - 1;
        const auto low = static_cast<__mmask16>(room), high = static_cast<__mmask16>(room >> 16);
        return {odd_entries(from, low, high), odd_entries(from + 1, low, high)};
    }
    const __m512i lanes = _mm512_set_epi32(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    const __m512i ones = _mm512_set1_epi32(1);
    const __m512i per_line = _mm512_set1_epi32(static_cast<int>(a));
    const __m512i index = _mm512_sub_epi32(_mm512_mullo_epi32(_mm512_add_epi32(lanes, ones), per_line), ones);
    return {_mm512_mask_i32gather_epi32(_mm512_setzero_si512(), valid, index, from, 4),
            _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), valid, _mm512_add_epi32(index, ones), from, 4)};
}

}  // namespace

KAVREL_AVX512VBMI2 WindowPositions scan_windows_avx512(const char* first, const char* safe_end, size_t max_lines,
                                                       std::string_view delimiters, uint32_t* ends,
                                                       size_t numbers_limit, uint32_t* feeds) {
    WindowPositions p;
    const Avx512Delimiters set = avx512_delimiters(delimiters);
    const char* window = first;
    const char* line_in_progress = first;
    // Nothing is carried from one window to the next; the first one's
    // character before is the line feed before `first`.
    while (p.numbers <= numbers_limit) {
        const NeighbourClasses c = neighbour_classes(window, set);
        const auto offset = static_cast<uint32_t>(window - first);
        append_positions(c.last_digit, offset, ends, p.numbers);
        append_positions(c.line_feed, offset, feeds, p.line_feeds);
        if (c.bad != 0) {
            p.first_bad = offset + static_cast<uint32_t>(std::countr_zero(c.bad));
            break;
        }
        // From the mask, not from the positions just stored.
        if (c.line_feed) line_in_progress = window + 64 - std::countl_zero(c.line_feed);
        window += 64;
        if (p.line_feeds >= max_lines || window >= safe_end ||
            window - line_in_progress >= static_cast<std::ptrdiff_t>(kPatternLineRead))
            break;
    }
    return p;
}

KAVREL_AVX512VBMI2 size_t accepted_lines_avx512(const uint32_t* ends, const uint32_t* feeds, size_t candidates,
                                                 uint32_t a, uint32_t first_bad, uint32_t data, uint32_t safe,
                                                 uint32_t* next_lines) {
    const __m512i bad = _mm512_set1_epi32(static_cast<int>(first_bad));
    const __m512i data_end = _mm512_set1_epi32(static_cast<int>(data));
    const __m512i safe_end = _mm512_set1_epi32(static_cast<int>(safe));
    const __m512i read = _mm512_set1_epi32(static_cast<int>(kPatternLineRead));
    const __m512i ones = _mm512_set1_epi32(1);
    __m512i before = _mm512_setzero_si512();  // lane 15: where the next line starts
    // The next sixteen are loaded before these are known to be whole, which
    // they mostly are: no wait on the checks.
    for (size_t lines = 0; lines < candidates; lines += 16) {
        const size_t left = candidates - lines;
        const auto valid = static_cast<__mmask16>(left >= 16 ? 0xFFFF : (1u << left) - 1);
        const __m512i feed = _mm512_maskz_loadu_epi32(valid, feeds + lines);
        const NumberPair numbers = line_numbers(ends, lines, valid, a);
        const __m512i next = _mm512_mask_add_epi32(feed, _mm512_cmpneq_epi32_mask(feed, data_end), feed, ones);
        // Each line starts where the one before ends; kept in registers, as
        // a load of the masked store would wait for it.
        const __m512i starts = _mm512_alignr_epi32(next, before, 15);
        const __mmask16 whole = valid & _mm512_cmplt_epu32_mask(numbers.last, feed) &
                                _mm512_cmpgt_epu32_mask(numbers.after, feed) & _mm512_cmple_epu32_mask(feed, bad) &
                                _mm512_cmplt_epu32_mask(_mm512_sub_epi32(feed, starts), read);
        const auto run = static_cast<unsigned>(std::countr_one(static_cast<unsigned>(whole)));
        const unsigned beyond = static_cast<unsigned>(_mm512_cmpge_epu32_mask(next, safe_end)) & ((1u << run) - 1);
        const unsigned taken = beyond ? static_cast<unsigned>(std::countr_zero(beyond)) + 1 : run;
        _mm512_mask_storeu_epi32(next_lines + lines, valid, next);
        if (taken < 16 || beyond) return lines + taken;
        before = next;
    }
    return candidates;
}

KAVREL_VECTOR_CODE_END

#else

WindowPositions scan_windows_avx512(const char*, const char*, size_t, std::string_view, uint32_t*, size_t,
                                    uint32_t*) {
    return {};
}

size_t accepted_lines_avx512(const uint32_t*, const uint32_t*, size_t, uint32_t, uint32_t, uint32_t, uint32_t,
                             uint32_t*) {
    return 0;
}

#endif

}  // namespace kavrel::brdctl
