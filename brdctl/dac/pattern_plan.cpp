/*
 * Computes how many words a pattern takes in either row layout, and how a word count divides into
 * chunks. The sizing works in 64 bits and reports 0 words for a refused layout, whereas
 * plan_chunks takes 32-bit counts. No state is kept between calls, and chunk_words must not be 0
 * because it is a divisor.
 */
#include "brdctl/dac/pattern_plan.h"

#include <algorithm>

#include "brdctl/dac/pattern_rows.h"
#include "kavrel/brdctl.h"

namespace kavrel::brdctl {

namespace {

uint64_t ceil_div(uint64_t a, uint64_t b) { return (a + b - 1) / b; }

// Anything above 2^31 words is too large whatever follows, so the row
// arithmetic below works on at most 2^32 and cannot overflow.
constexpr uint64_t kSaturation = uint64_t{1} << 32;

int32_t bitpacked_words(const BoardRecord& r, uint32_t samples, uint64_t& words) {
    BitpackLayout layout;
    if (read_bitpack_layout(r, layout) != KAVREL_OK || r.dac_numberofbits < 0) return KAVREL_BEYOND_LIMITS;
    const uint64_t data = layout.data_bits, all = layout.data_bits + layout.filler_bits;
    // For 14 bits and 100 samples this is 14 * 7 = 98 words.
    const uint64_t bits = std::min(static_cast<uint64_t>(r.dac_numberofbits) * ceil_div(samples, 16), kSaturation);
    if (all == data) {
        words = bits;
        return KAVREL_OK;
    }
    if (data == 0) return KAVREL_BEYOND_LIMITS;
    // Part rows are rounded up: 98 words with 14 data and 2 filler bits per row become 7 * 16 =
    // 112.
    words = ceil_div(bits, data) * all;
    return KAVREL_OK;
}

int32_t interleaved_words(const BoardRecord& r, uint32_t samples, uint64_t& words) {
    if (r.dac_formatpattern_count < 0 || r.dac_formatpattern_count > kPatternSlots) return KAVREL_BEYOND_LIMITS;
    const uint64_t c = static_cast<uint64_t>(r.dac_formatpattern_count);
    const uint64_t z = static_cast<uint64_t>(
        std::count(r.dac_formatpattern_channel, r.dac_formatpattern_channel + c, 0));
    if (z == 0) {
        words = samples;
        return KAVREL_OK;
    }
    const uint64_t data_pairs = (c - z) / 2;
    if (data_pairs == 0) return KAVREL_BEYOND_LIMITS;
    // Multiplied before dividing to keep the fraction: 6 entries with 2 zeros turn 100 samples
    // into 3 * 100 / 2 = 150 words.
    words = c / 2 * samples / data_pairs;
    return KAVREL_OK;
}

}  // namespace

int32_t pattern_source_words(const BoardRecord& r, uint32_t samples, bool bit_packing, uint64_t& words) {
    words = 0;
    const int32_t status = bit_packing ? bitpacked_words(r, samples, words) : interleaved_words(r, samples, words);
    if (status != KAVREL_OK) words = 0;
    return status;
}

ChunkPlan plan_chunks(uint32_t pattern_words, uint32_t chunk_words) {
    if (pattern_words < chunk_words) return {1, pattern_words};
    // With chunks of 4, 10 words give 3 chunks, the last of 2; 8 words give 2 full ones.
    const uint32_t remainder = pattern_words % chunk_words;
    return {pattern_words / chunk_words + (remainder ? 1 : 0), remainder ? remainder : chunk_words};
}

}  // namespace kavrel::brdctl
