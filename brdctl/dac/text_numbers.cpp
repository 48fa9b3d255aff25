#include "brdctl/dac/text_numbers.h"

#include "brdctl/core/vector_kernels.h"

namespace kavrel::brdctl {

namespace {

// Each number from the eight characters up to its last digit, classified
// without carries between bytes: the characters before it are anything.
size_t portable_values(const char* base, const uint32_t* ends, size_t count, bool minus_signs, int32_t* out) {
    const uint64_t minus = minus_signs ? '-' : 0x100;  // no byte equals 0x100
    for (size_t j = 0; j < count; ++j) {
        const uint64_t word = load_characters(base + ends[j] - 7);
        const uint64_t x = word ^ (0x30 * kByteOnes);
        const uint64_t non_digit = (x | ((x & 0x7F * kByteOnes) + 0x76 * kByteOnes)) & kByteHighBits;
        if (non_digit == 0) return j;
        const auto before = static_cast<unsigned>(63 - std::countl_zero(non_digit)) / 8;  // the byte before the digits
        const uint64_t magnitude = eight_digits_value(x & (~uint64_t{0} << (8 * (before + 1))));
        const uint64_t negative = 0 - static_cast<uint64_t>((word >> (8 * before) & 0xFF) == minus);
        out[j] = static_cast<int32_t>((magnitude ^ negative) - negative);
    }
    return count;
}

#ifdef KAVREL_VECTOR_KERNELS

// The eight characters up to each of four numbers' last digits, one number
// in each 64-bit lane (separate loads: a gather is slower on some CPUs).
KAVREL_AVX2 inline __m256i four_numbers(const char* base, const uint32_t* ends) {
    return _mm256_set_epi64x(static_cast<int64_t>(load_characters(base + ends[3] - 7)),
                             static_cast<int64_t>(load_characters(base + ends[2] - 7)),
                             static_cast<int64_t>(load_characters(base + ends[1] - 7)),
                             static_cast<int64_t>(load_characters(base + ends[0] - 7)));
}

// Four numbers, one in each 64-bit lane as the portable loop loads it. The
// digits are the run of digit bytes down from the lane's top byte; their
// value is formed by two multiply-adds and one multiply.
KAVREL_AVX2 size_t avx2_values(const char* base, const uint32_t* ends, size_t count, bool minus_signs,
                               int32_t* out) {
    const __m256i zero_char = _mm256_set1_epi8('0');
    const __m256i nine = _mm256_set1_epi8(9);
    const __m256i top1 = _mm256_set1_epi64x(static_cast<int64_t>(0xFF00000000000000ULL));
    const __m256i top2 = _mm256_set1_epi64x(static_cast<int64_t>(0xFFFF000000000000ULL));
    const __m256i top4 = _mm256_set1_epi64x(static_cast<int64_t>(0xFFFFFFFF00000000ULL));
    const __m256i tens = _mm256_set1_epi16(0x010A);              // bytes 10, 1
    const __m256i hundreds = _mm256_set1_epi32(0x00010064);      // words 100, 1
    const __m256i ten_thousand = _mm256_set1_epi64x(10000);
    const __m256i minus = _mm256_set1_epi8('-');
    const __m256i sign_possible = _mm256_set1_epi8(minus_signs ? -1 : 0);
    const __m256i low_words = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    size_t j = 0;
    for (; j + 4 <= count; j += 4) {
        const __m256i v = four_numbers(base, ends + j);
        const __m256i t = _mm256_sub_epi8(v, zero_char);
        const __m256i digit = _mm256_cmpeq_epi8(_mm256_min_epu8(t, nine), t);
        // A byte is kept when it and every byte above it in its lane are digits.
        __m256i run = _mm256_and_si256(digit, _mm256_or_si256(_mm256_srli_epi64(digit, 8), top1));
        run = _mm256_and_si256(run, _mm256_or_si256(_mm256_srli_epi64(run, 16), top2));
        run = _mm256_and_si256(run, _mm256_or_si256(_mm256_srli_epi64(run, 32), top4));
        if ((_mm256_movemask_epi8(run) & 0x01010101) != 0) break;  // eight digits or more
        const __m256i pairs = _mm256_maddubs_epi16(_mm256_and_si256(t, run), tens);
        const __m256i quads = _mm256_madd_epi16(pairs, hundreds);
        __m256i value = _mm256_add_epi64(_mm256_mul_epu32(quads, ten_thousand), _mm256_srli_epi64(quads, 32));
        // The byte right below the run is the sign's place.
        const __m256i sign_place = _mm256_andnot_si256(run, _mm256_srli_epi64(run, 8));
        const __m256i minus_there =
            _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi8(v, minus), sign_possible), sign_place);
        const __m256i negative =
            _mm256_xor_si256(_mm256_cmpeq_epi64(minus_there, _mm256_setzero_si256()), _mm256_set1_epi8(-1));
        value = _mm256_sub_epi64(_mm256_xor_si256(value, negative), negative);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j),
                         _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(value, low_words)));
    }
    return j + portable_values(base, ends + j, count - j, minus_signs, out + j);
}

KAVREL_VECTOR_CODE_BEGIN

// Eight numbers, one in each 64-bit lane, as avx2_values takes four.
KAVREL_AVX512BW size_t avx512_values(const char* base, const uint32_t* ends, size_t count, bool minus_signs,
                                     int32_t* out) {
    const __m512i zero_char = _mm512_set1_epi8('0');
    const __m512i nine = _mm512_set1_epi8(9);
    const __m512i top1 = _mm512_set1_epi64(static_cast<int64_t>(0xFF00000000000000ULL));
    const __m512i top2 = _mm512_set1_epi64(static_cast<int64_t>(0xFFFF000000000000ULL));
    const __m512i top4 = _mm512_set1_epi64(static_cast<int64_t>(0xFFFFFFFF00000000ULL));
    const __m512i tens = _mm512_set1_epi16(0x010A);          // bytes 10, 1
    const __m512i hundreds = _mm512_set1_epi32(0x00010064);  // words 100, 1
    const __m512i ten_thousand = _mm512_set1_epi64(10000);
    const __m512i minus = _mm512_set1_epi8('-');
    const __mmask64 sign_possible = minus_signs ? ~__mmask64{0} : 0;
    size_t j = 0;
    for (; j + 8 <= count; j += 8) {
        const __m512i v = _mm512_inserti64x4(_mm512_castsi256_si512(four_numbers(base, ends + j)),
                                             four_numbers(base, ends + j + 4), 1);
        const __m512i t = _mm512_sub_epi8(v, zero_char);
        const __m512i digit = _mm512_movm_epi8(_mm512_cmple_epu8_mask(t, nine));
        // A byte is kept when it and every byte above it in its lane are digits.
        __m512i run = _mm512_and_si512(digit, _mm512_or_si512(_mm512_srli_epi64(digit, 8), top1));
        run = _mm512_and_si512(run, _mm512_or_si512(_mm512_srli_epi64(run, 16), top2));
        run = _mm512_and_si512(run, _mm512_or_si512(_mm512_srli_epi64(run, 32), top4));
        if ((_mm512_movepi8_mask(run) & kByteOnes) != 0) break;  // eight digits or more
        const __m512i pairs = _mm512_maddubs_epi16(_mm512_and_si512(t, run), tens);
        const __m512i quads = _mm512_madd_epi16(pairs, hundreds);
        __m512i value = _mm512_add_epi64(_mm512_mul_epu32(quads, ten_thousand), _mm512_srli_epi64(quads, 32));
        // The byte right below the run is the sign's place.
        const __m512i sign_place = _mm512_andnot_si512(run, _mm512_srli_epi64(run, 8));
        const __mmask64 minus_there =
            _mm512_cmpeq_epi8_mask(v, minus) & _mm512_movepi8_mask(sign_place) & sign_possible;
        const __mmask8 negative = _mm512_test_epi64_mask(_mm512_movm_epi8(minus_there), _mm512_set1_epi8(-1));
        value = _mm512_mask_sub_epi64(value, negative, _mm512_setzero_si512(), value);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j), _mm512_cvtepi64_epi32(value));
    }
    return j + avx2_values(base, ends + j, count - j, minus_signs, out + j);
}

KAVREL_VECTOR_CODE_END

#endif

}  // namespace

bool vector_number_values() {
#ifdef KAVREL_VECTOR_KERNELS
    return cpu_has_avx2();
#else
    return false;
#endif
}

size_t number_values(const char* base, const uint32_t* ends, size_t count, bool minus_signs, int32_t* out,
                     TextKernel ceiling) {
#ifdef KAVREL_VECTOR_KERNELS
    if (ceiling >= TextKernel::kAvx512 && cpu_has_avx512bw())
        return avx512_values(base, ends, count, minus_signs, out);
    if (ceiling >= TextKernel::kAvx2 && cpu_has_avx2()) return avx2_values(base, ends, count, minus_signs, out);
#else
    (void)ceiling;
#endif
    return portable_values(base, ends, count, minus_signs, out);
}

}  // namespace kavrel::brdctl
