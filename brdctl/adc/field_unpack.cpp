#include "brdctl/adc/field_unpack.h"

#include <algorithm>

#include "brdctl/core/vector_kernels.h"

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

// Lane l holds the four stream bytes from byte q on (most significant
// first): the byte permutation that builds it, and the right shift that
// brings the field of bit `bit` (relative to the window) down to bit 0.
void lane_for_field(uint32_t l, uint64_t bit, uint32_t width, uint8_t* index, uint32_t* right) {
    const uint64_t q = bit / 8;
    // Lane bytes 3..0 are stream bytes q..q+3; stream byte x is raw byte x ^ 1.
    for (uint32_t b = 0; b < 4; ++b) index[4 * l + b] = static_cast<uint8_t>((q + 3 - b) ^ 1);
    right[l] = static_cast<uint32_t>(32 - bit % 8 - width);
}

struct VectorStep {
    __m512i right;
    __m128i shift;
    __m512i mask, xor_mask;
};

KAVREL_AVX512VBMI VectorStep vector_step(const uint32_t* right, const FieldStream& s) {
    const uint32_t field_mask = static_cast<uint32_t>((uint64_t{1} << s.width) - 1) << s.lsb;
    return {_mm512_loadu_si512(right), _mm_cvtsi32_si128(static_cast<int>(s.lsb)),
            _mm512_set1_epi32(static_cast<int>(field_mask & s.and_mask)), _mm512_set1_epi32(s.xor_mask)};
}

// ((lane >> right) << lsb) AND (field mask AND and_mask) XOR xor_mask, as 16-bit values.
KAVREL_AVX512VBMI __m256i finish_lanes(__m512i lanes, const VectorStep& v) {
    lanes = _mm512_sll_epi32(_mm512_srlv_epi32(lanes, v.right), v.shift);
    return _mm512_cvtepi32_epi16(_mm512_xor_si512(_mm512_and_si512(lanes, v.mask), v.xor_mask));
}

// 16 fields take `width` words, so every vector uses the same byte
// permutation and shifts from its own base.
KAVREL_AVX512VBMI uint64_t unpack_vectors(std::span<const uint8_t> raw, uint64_t first, const FieldStream& s,
                                           std::span<uint16_t> out) {
    alignas(64) uint8_t index[64];
    uint32_t right[kLanes];
    for (uint32_t l = 0; l < kLanes; ++l) lane_for_field(l, uint64_t{l} * s.width, s.width, index, right);
    const __m512i idx = _mm512_load_si512(index);
    const VectorStep step = vector_step(right, s);
    const uint64_t bytes_per_vector = 2 * s.width;
    uint64_t done = 0;
    for (; done + kLanes <= out.size(); done += kLanes) {
        const uint64_t base = (first + done) / kLanes * bytes_per_vector;
        if (base + 64 > raw.size()) break;
        const __m512i lanes = _mm512_permutexvar_epi8(idx, _mm512_loadu_si512(raw.data() + base));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out.data() + done), finish_lanes(lanes, step));
    }
    return done;
}

// Fields of at most 16 bits that never reach past the 16-bit lane they start
// in: 32 fields (whole groups) per 64-byte window, one 16-bit lane each, the
// lanes ordered run by run so that each run's samples are one piece.
constexpr uint32_t kWindowFields = 32;

struct WindowPlan {
    alignas(64) uint8_t index[64];
    alignas(64) uint16_t right[kWindowFields];
};

template <int I>
KAVREL_AVX512VBMI inline __m128i lane128(__m512i x) {
    return _mm512_extracti32x4_epi32(x, I);
}

template <uint32_t K>
KAVREL_AVX512VBMI void store_runs(__m512i x, const RowTargets& t, uint64_t at) {
    if constexpr (K == 1) {
        if (t.out[0]) _mm512_storeu_si512(t.out[0] + at, x);
    } else if constexpr (K == 2) {
        if (t.out[0]) _mm256_storeu_si256(reinterpret_cast<__m256i*>(t.out[0] + at), _mm512_castsi512_si256(x));
        if (t.out[1]) _mm256_storeu_si256(reinterpret_cast<__m256i*>(t.out[1] + at), _mm512_extracti64x4_epi64(x, 1));
    } else if constexpr (K == 4) {
        const __m128i q[4] = {lane128<0>(x), lane128<1>(x), lane128<2>(x), lane128<3>(x)};
        for (uint32_t j = 0; j < 4; ++j)
            if (t.out[j]) _mm_storeu_si128(reinterpret_cast<__m128i*>(t.out[j] + at), q[j]);
    } else {
        const __m128i q[4] = {lane128<0>(x), lane128<1>(x), lane128<2>(x), lane128<3>(x)};
        for (uint32_t j = 0; j < 8; ++j) {
            if (!t.out[j]) continue;
            const __m128i half = j % 2 ? _mm_unpackhi_epi64(q[j / 2], q[j / 2]) : q[j / 2];
            _mm_storel_epi64(reinterpret_cast<__m128i*>(t.out[j] + at), half);
        }
    }
}

template <uint32_t K>
KAVREL_AVX512VBMI void unpack_windows(const uint8_t* raw, uint64_t windows, const FieldStream& f, const WindowPlan& w,
                                      const RowTargets& t) {
    const __m512i index = _mm512_load_si512(w.index), right = _mm512_load_si512(w.right);
    const __m128i lsb = _mm_cvtsi32_si128(static_cast<int>(f.lsb));
    const uint16_t field_mask = static_cast<uint16_t>(((1u << f.width) - 1) << f.lsb);
    const __m512i mask = _mm512_set1_epi16(static_cast<short>(field_mask & f.and_mask));
    const __m512i xor_mask = _mm512_set1_epi16(static_cast<short>(f.xor_mask));
    const uint64_t bytes_per_window = kWindowFields * f.width / 8;
    constexpr uint64_t per_run = kWindowFields / K;
    constexpr int kAndXor = 0x6A;  // (a AND b) XOR c
    for (uint64_t v = 0; v < windows; ++v) {
        __m512i x = _mm512_permutexvar_epi8(index, _mm512_loadu_si512(raw + v * bytes_per_window));
        x = _mm512_sll_epi16(_mm512_srlv_epi16(x, right), lsb);
        store_runs<K>(_mm512_ternarylogic_epi32(x, mask, xor_mask, kAndXor), t, v * per_run);
    }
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
        for (; i < out.size() && (first + i) % kLanes != 0; ++i)
            out[i] = finish(field_at(raw, (first + i) * s.width, s.width), s);
        i += unpack_vectors(raw, first + i, s, out.subspan(i));
    }
#else
    (void)vector;
#endif
    for (; i < out.size(); ++i) out[i] = finish(field_at(raw, (first + i) * s.width, s.width), s);
}

uint64_t unpack_field_runs(std::span<const uint8_t> raw, uint64_t groups, const FieldRuns& f, const RowTargets& t,
                           bool vector) {
#ifdef KAVREL_VECTOR_KERNELS
    const uint32_t R = f.rows.run_words, L = f.rows.row_words, K = f.rows.runs, width = f.stream.width;
    if (!vector || !cpu_has_avx512vbmi() || width > 16 || kWindowFields % L != 0) return 0;
    if (K != 1 && K != 2 && K != 4 && K != 8) return 0;
    const uint64_t per_run = kWindowFields / K;
    WindowPlan w;
    for (uint32_t j = 0; j < K; ++j) {
        for (uint32_t s = 0; s < per_run; ++s) {
            const uint64_t field = uint64_t{s} / R * L + uint64_t{j} * R + s % R;
            const uint64_t bit = field * width, q = bit / 8;
            if (bit % 8 + width > 16) return 0;
            const uint64_t lane = j * per_run + s;
            // The lane is stream bytes q (high) and q+1 (low); stream byte x is raw byte x ^ 1.
            w.index[2 * lane] = static_cast<uint8_t>((q + 1) ^ 1);
            w.index[2 * lane + 1] = static_cast<uint8_t>(q ^ 1);
            w.right[lane] = static_cast<uint16_t>(16 - bit % 8 - width);
        }
    }
    const uint64_t bytes_per_window = kWindowFields * width / 8;
    uint64_t windows = groups / (kWindowFields / L);
    windows = std::min(windows, raw.size() < 64 ? 0 : (raw.size() - 64) / bytes_per_window + 1);
    for (uint32_t j = 0; j < K; ++j)
        if (t.out[j]) windows = std::min(windows, t.limit[j] / per_run);
    switch (K) {
    case 1: unpack_windows<1>(raw.data(), windows, f.stream, w, t); break;
    case 2: unpack_windows<2>(raw.data(), windows, f.stream, w, t); break;
    case 4: unpack_windows<4>(raw.data(), windows, f.stream, w, t); break;
    default: unpack_windows<8>(raw.data(), windows, f.stream, w, t); break;
    }
    return windows * per_run;
#else
    (void)raw, (void)groups, (void)f, (void)t, (void)vector;
    return 0;
#endif
}

}  // namespace kavrel::brdctl
