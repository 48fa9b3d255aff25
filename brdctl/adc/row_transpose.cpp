#include "brdctl/adc/row_transpose.h"

#include <algorithm>

#include "brdctl/core/vector_kernels.h"

namespace kavrel::brdctl {

namespace {

// Assembles the word low byte first, so the source needs no alignment and the result does not
// depend on the host's byte order.
uint16_t word_at(const uint8_t* words, uint64_t j) {
    return static_cast<uint16_t>(words[2 * j] | words[2 * j + 1] << 8);
}

// Run by run, so each destination is written sequentially.
void transpose_portable(const uint8_t* words, uint64_t first_row, uint64_t rows, const RowLayout& layout,
                        const RowTargets& t) {
    const uint64_t L = layout.row_words, R = layout.run_words;
    for (uint32_t j = 0; j < layout.runs; ++j) {
        uint16_t* out = t.out[j];
        if (!out) continue;
        // The limit may fall inside a run, which is why the inner loop tests i as well. Output
        // positions count from row 0, not from first_row: with 8-word rows and 2-word runs, row 3
        // of run 1 reads words 26 and 27 into out[6] and out[7].
        const uint64_t end = std::min(rows * R, t.limit[j]);
        // Row by row, without a division per word.
        for (uint64_t r = first_row, i = first_row * R; i < end; ++r)
            for (uint64_t k = 0; k < R && i < end; ++k, ++i) {
                const uint16_t w = word_at(words, r * L + j * R + k);
                out[i] = static_cast<uint16_t>((w & t.and_mask) ^ t.xor_mask);
            }
    }
}

#ifdef KAVREL_VECTOR_KERNELS

KAVREL_VECTOR_CODE_BEGIN

constexpr uint64_t kBlockWords = 128;  // four 64-byte registers
// A two-source permute selects from two 32-word registers, so 64 words are the most one index
// table can reach.
constexpr uint64_t kHalfWords = kBlockWords / 2;

// Word indexes into a 64-word half block that gather run j's words in order.
struct alignas(64) RunIndex {
    uint16_t lane[32];
};

void run_indexes(const RowLayout& layout, uint32_t run, RunIndex& index) {
    const uint32_t L = layout.row_words, R = layout.run_words;
    const uint32_t per_half = static_cast<uint32_t>(kHalfWords) / layout.runs;
    // With 8-word rows and 2-word runs, run 1 gets indexes 2, 3, 10, 11 and so on, 16 per half.
    // Lanes past per_half are filler that the narrower stores drop or overwrite. The count per
    // half relies on a row being exactly runs times run_words long.
    for (uint32_t l = 0; l < 32; ++l)
        index.lane[l] = static_cast<uint16_t>(l < per_half ? l / R * L + run * R + l % R : 0);
}

// K is a compile-time value so that each run count gets its own store width; kAnd leaves the AND
// out when the mask would change nothing.
template <uint32_t K, bool kAnd>
KAVREL_AVX512BW void transpose_blocks(const uint8_t* words, uint64_t blocks, const RowLayout& layout,
                                    const RowTargets& t) {
    RunIndex index[K];
    for (uint32_t j = 0; j < K; ++j) run_indexes(layout, j, index[j]);
    const __m512i and_mask = _mm512_set1_epi16(static_cast<short>(t.and_mask));
    const __m512i xor_mask = _mm512_set1_epi16(static_cast<short>(t.xor_mask));
    constexpr uint64_t out_words = kBlockWords / K;
    for (uint64_t blk = 0; blk < blocks; ++blk) {
        const uint8_t* src = words + blk * kBlockWords * 2;
        __m512i v[4];
        for (int i = 0; i < 4; ++i) {
            v[i] = _mm512_loadu_si512(src + 64 * i);
            if constexpr (kAnd) v[i] = _mm512_and_si512(v[i], and_mask);
            v[i] = _mm512_xor_si512(v[i], xor_mask);
        }
        for (uint32_t j = 0; j < K; ++j) {
            if (!t.out[j]) continue;
            uint16_t* out = t.out[j] + blk * out_words;
            // A single run is already in order, so the masked registers are stored without a
            // permute.
            if constexpr (K == 1) {
                for (int i = 0; i < 4; ++i) _mm512_storeu_si512(out + 32 * i, v[i]);
                continue;
            }
            const __m512i idx = _mm512_load_si512(index[j].lane);
            // x gathers the run's words from the first half of the block and y those from the
            // second, so x must go first in each store below.
            const __m512i x = _mm512_permutex2var_epi16(v[0], idx, v[1]);
            const __m512i y = _mm512_permutex2var_epi16(v[2], idx, v[3]);
            if constexpr (K == 2) {
                _mm512_storeu_si512(out, x);
                _mm512_storeu_si512(out + 32, y);
            } else if constexpr (K == 4) {
                // Each half yields 16 words here, joined into one full register.
                _mm512_storeu_si512(out, _mm512_inserti64x4(x, _mm512_castsi512_si256(y), 1));
            } else if constexpr (K == 8) {
                const __m256i lo = _mm512_castsi512_si256(x);
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                                    _mm256_inserti128_si256(lo, _mm512_castsi512_si128(y), 1));
            } else {
                // With 16 runs each half yields 4 words, so the two low 64-bit parts make up the 8
                // words of this block.
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                                 _mm_unpacklo_epi64(_mm512_castsi512_si128(x), _mm512_castsi512_si128(y)));
            }
        }
    }
}

template <bool kAnd>
void transpose_blocks_for(const uint8_t* words, uint64_t blocks, const RowLayout& layout, const RowTargets& t) {
    switch (layout.runs) {
    case 1: return transpose_blocks<1, kAnd>(words, blocks, layout, t);
    case 2: return transpose_blocks<2, kAnd>(words, blocks, layout, t);
    case 4: return transpose_blocks<4, kAnd>(words, blocks, layout, t);
    case 8: return transpose_blocks<8, kAnd>(words, blocks, layout, t);
    // vector_layout admits just 1, 2, 4, 8 and 16 runs, so 16 is what remains here.
    default: return transpose_blocks<16, kAnd>(words, blocks, layout, t);
    }
}

bool vector_layout(const RowLayout& layout) {
    const uint32_t L = layout.row_words, K = layout.runs;
    // A power of two up to 64 makes whole rows fill a half block, so one index table serves both
    // halves and every block.
    const bool power_of_two_rows = L >= 1 && L <= kHalfWords && (L & (L - 1)) == 0;
    return power_of_two_rows && (K == 1 || K == 2 || K == 4 || K == 8 || K == 16);
}

KAVREL_VECTOR_CODE_END

#endif

}  // namespace

// Makes the same processor and layout test as transpose_rows, which repeats it and falls back to
// the portable loop when it fails.
bool transpose_has_vector_kernel(const RowLayout& layout) {
#ifdef KAVREL_VECTOR_KERNELS
    return cpu_has_avx512bw() && vector_layout(layout);
#else
    (void)layout;
    return false;
#endif
}

void transpose_rows(const uint8_t* words, uint64_t rows, const RowLayout& layout, const RowTargets& t, bool vector) {
    uint64_t done_rows = 0;
#ifdef KAVREL_VECTOR_KERNELS
    if (vector && cpu_has_avx512bw() && vector_layout(layout)) {
        const uint64_t rows_per_block = kBlockWords / layout.row_words;
        const uint64_t out_words = kBlockWords / layout.runs;
        uint64_t blocks = rows / rows_per_block;
        // The kernel stores whole blocks without looking at limits, so the tightest destination
        // sets the block count. With 4 runs a block writes 32 words to each, and a limit of 100
        // allows 3 blocks; the portable loop then fills the remainder of every destination.
        for (uint32_t j = 0; j < layout.runs; ++j)
            if (t.out[j]) blocks = std::min(blocks, t.limit[j] / out_words);
        if (t.and_mask == 0xFFFF)
            transpose_blocks_for<false>(words, blocks, layout, t);
        else
            transpose_blocks_for<true>(words, blocks, layout, t);
        done_rows = blocks * rows_per_block;
    }
#else
    (void)vector;
#endif
    // Takes all rows when no block was done. With 8-word rows a block holds 16, so 100 rows and
    // ample limits leave the last 4 for this loop.
    transpose_portable(words, done_rows, rows, layout, t);
}

}  // namespace kavrel::brdctl
