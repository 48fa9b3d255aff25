#include "brdctl/adc/field_unpack.h"

#include "brdctl/adc/vector_kernels.h"

namespace kavrel::brdctl {

namespace {

constexpr uint64_t kLanes = 16;

uint64_t word_or_zero(std::span<const uint8_t> raw, uint64_t j) {
    return 2 * j + 1 < raw.size() ? uint64_t{raw[2 * j]} | uint64_t{raw[2 * j + 1]} << 8 : 0;
}

uint16_t finish(uint64_t field, const FieldStream& s) {
    return static_cast<uint16_t>(((static_cast<uint32_t>(field) << s.lsb) & s.and_mask) ^ s.xor_mask);
}

// A field of up to 32 bits starting anywhere in a word spans at most three.
uint32_t field_at(std::span<const uint8_t> raw, uint64_t p, uint32_t width) {
    const uint64_t w = p / 16, off = p % 16;
    const uint64_t bits48 = word_or_zero(raw, w) << 32 | word_or_zero(raw, w + 1) << 16 | word_or_zero(raw, w + 2);
    return static_cast<uint32_t>((bits48 >> (48 - off - width)) & ((uint64_t{1} << width) - 1));
}

#ifdef KAVREL_VECTOR_KERNELS

KAVREL_VECTOR_CODE_BEGIN

// 16 fields take `width` words, so every vector uses the same byte
// permutation and shifts from its own base.
KAVREL_AVX512VBMI uint64_t unpack_vectors(std::span<const uint8_t> raw, uint64_t first, const FieldStream& s,
                                           std::span<uint16_t> out) {
    alignas(64) uint8_t index[64];
    alignas(64) uint32_t left[16], right[16];
    for (uint32_t l = 0; l < kLanes; ++l) {
        const uint32_t p = l * s.width, q = p / 8;
        // Lane bytes 3..0 are stream bytes q..q+3; stream byte x is raw byte x ^ 1.
        for (uint32_t b = 0; b < 4; ++b) index[4 * l + b] = static_cast<uint8_t>((q + 3 - b) ^ 1);
        left[l] = p % 8;
        right[l] = 32 - s.width;
    }
    const __m512i idx = _mm512_load_si512(index), shl = _mm512_load_si512(left), shr = _mm512_load_si512(right);
    const __m512i lsb = _mm512_set1_epi32(static_cast<int>(s.lsb));
    const __m512i and_mask = _mm512_set1_epi32(s.and_mask), xor_mask = _mm512_set1_epi32(s.xor_mask);
    const uint64_t step = 2 * s.width;  // bytes per 16 fields
    uint64_t done = 0;
    for (; done + kLanes <= out.size(); done += kLanes) {
        const uint64_t base = (first + done) / kLanes * step;
        if (base + 64 > raw.size()) break;
        __m512i v = _mm512_permutexvar_epi8(idx, _mm512_loadu_si512(raw.data() + base));
        v = _mm512_srlv_epi32(_mm512_sllv_epi32(v, shl), shr);
        v = _mm512_xor_si512(_mm512_and_si512(_mm512_sllv_epi32(v, lsb), and_mask), xor_mask);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out.data() + done), _mm512_cvtepi32_epi16(v));
    }
    return done;
}

KAVREL_VECTOR_CODE_END

#endif

}  // namespace

void unpack_fields(std::span<const uint8_t> raw, uint64_t first, const FieldStream& s, std::span<uint16_t> out,
                   bool vector) {
    uint64_t i = 0;
#ifdef KAVREL_VECTOR_KERNELS
    // Field bits and the shift must fit one 32-bit lane.
    if (vector && s.width <= 25 && cpu_has_avx512vbmi()) {
        for (; i < out.size() && (first + i) % kLanes != 0; ++i) out[i] = finish(field_at(raw, (first + i) * s.width, s.width), s);
        i += unpack_vectors(raw, first + i, s, out.subspan(i));
    }
#else
    (void)vector;
#endif
    for (; i < out.size(); ++i) out[i] = finish(field_at(raw, (first + i) * s.width, s.width), s);
}

}  // namespace kavrel::brdctl
