#include "brdctl/adc/slot_blocks.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "brdctl/adc/slot_block_layout.h"
#include "brdctl/core/vector_kernels.h"

namespace kavrel::brdctl {

namespace {

template <class Step>
void turn_block_portable(const uint8_t* rows, uint32_t row_words, Step step, uint16_t* scratch) {
    for (uint64_t r = 0; r < kSlotBlockRows; ++r) {
        const uint8_t* row = rows + r * 2 * row_words;
        for (uint32_t s = 0; s < row_words; ++s) scratch[s * kSlotBlockRows + r] = step(slot_word(row, s));
    }
}

// Channel by channel (one slot each), so each target is written in whole lines.
void share_block_portable(const SlotPlan& plan, const uint16_t* scratch, uint64_t block,
                          const uint64_t* channel_blocks, const ChunkTargets& t) {
    for (int i = 0; i < plan.channel_count; ++i) {
        const SlotPlan::Channel& ch = plan.channels[i];
        if (block < channel_blocks[i])
            std::memcpy(t.channel[ch.index] + block * kSlotBlockRows, scratch + ch.slot[0] * kSlotBlockRows,
                        kSlotBlockRows * sizeof(uint16_t));
    }
}

template <class Step>
void deliver_portable(const SlotPlan& plan, const uint8_t* raw, uint64_t blocks, const uint64_t* channel_blocks,
                      const ChunkTargets& t, Step step) {
    SlotScratch scratch;
    const size_t block_bytes = 2 * size_t{plan.row_words} * kSlotBlockRows;
    for (uint64_t b = 0; b < blocks; ++b) {
        turn_block_portable(raw + b * block_bytes, plan.row_words, step, scratch.words);
        share_block_portable(plan, scratch.words, b, channel_blocks, t);
    }
}

#ifdef KAVREL_VECTOR_KERNELS

KAVREL_VECTOR_CODE_BEGIN

struct VectorStep {
    __m256i and_mask, xor_mask;
    StepShifts shifts;
};

KAVREL_AVX2 VectorStep vector_step(const WordStep& w) {
    return {_mm256_set1_epi16(static_cast<short>(w.and_mask)), _mm256_set1_epi16(static_cast<short>(w.xor_mask)),
            step_shifts(w)};
}

// Per lane: a nibble reversed, in the high or the low half of a byte; the
// two bytes of each word swapped.
alignas(32) constexpr uint8_t kReversedToHigh[32] = {
    0x00, 0x80, 0x40, 0xC0, 0x20, 0xA0, 0x60, 0xE0, 0x10, 0x90, 0x50, 0xD0, 0x30, 0xB0, 0x70, 0xF0,
    0x00, 0x80, 0x40, 0xC0, 0x20, 0xA0, 0x60, 0xE0, 0x10, 0x90, 0x50, 0xD0, 0x30, 0xB0, 0x70, 0xF0};
alignas(32) constexpr uint8_t kReversedToLow[32] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15,
                                                    0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};
alignas(32) constexpr uint8_t kSwapBytes[32] = {1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14,
                                                1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14};

// Each 16-bit word's bits in reverse order: nibbles through a table, then
// the bytes swapped.
KAVREL_AVX2 inline __m256i reverse_words(__m256i v) {
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i to_high = _mm256_load_si256(reinterpret_cast<const __m256i*>(kReversedToHigh));
    const __m256i to_low = _mm256_load_si256(reinterpret_cast<const __m256i*>(kReversedToLow));
    const __m256i swap = _mm256_load_si256(reinterpret_cast<const __m256i*>(kSwapBytes));
    const __m256i lo = _mm256_and_si256(v, nibble);
    const __m256i hi = _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble);
    v = _mm256_or_si256(_mm256_shuffle_epi8(to_high, lo), _mm256_shuffle_epi8(to_low, hi));
    return _mm256_shuffle_epi8(v, swap);
}

template <StepShape kShape>
KAVREL_AVX2 inline __m256i apply_step(__m256i v, const VectorStep& s) {
    if constexpr (kShape == StepShape::kRight) v = _mm256_srl_epi16(v, s.shifts.count);
    if constexpr (kShape == StepShape::kLeft) v = _mm256_sll_epi16(v, s.shifts.count);
    if constexpr (kShape == StepShape::kReverse) v = reverse_words(v);
    if constexpr (kShape == StepShape::kReverseShift) {
        v = _mm256_srl_epi16(reverse_words(v), s.shifts.drop);
        v = s.shifts.right ? _mm256_srl_epi16(v, s.shifts.count) : _mm256_sll_epi16(v, s.shifts.count);
    }
    return _mm256_xor_si256(_mm256_and_si256(v, s.and_mask), s.xor_mask);
}

// Words 0..7 of rows i and i + 8 in the two lanes of x[i]; three rounds of
// in-lane unpacks leave slot k of rows 0..15 in x[k].
KAVREL_AVX2 inline void transpose_8x16(__m256i x[8]) {
    __m256i t[8], u[8];
    for (int i = 0; i < 4; ++i) {
        t[2 * i] = _mm256_unpacklo_epi16(x[2 * i], x[2 * i + 1]);
        t[2 * i + 1] = _mm256_unpackhi_epi16(x[2 * i], x[2 * i + 1]);
    }
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            u[4 * i + 2 * j] = _mm256_unpacklo_epi32(t[4 * i + j], t[4 * i + j + 2]);
            u[4 * i + 2 * j + 1] = _mm256_unpackhi_epi32(t[4 * i + j], t[4 * i + j + 2]);
        }
    for (int k = 0; k < 4; ++k) {
        x[2 * k] = _mm256_unpacklo_epi64(u[k], u[k + 4]);
        x[2 * k + 1] = _mm256_unpackhi_epi64(u[k], u[k + 4]);
    }
}

KAVREL_AVX2 inline __m256i load_row_pair(const uint8_t* low, const uint8_t* high) {
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(low));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), _mm_loadu_si128(reinterpret_cast<const __m128i*>(high)), 1);
}

template <StepShape kShape>
KAVREL_AVX2 void turn_block_avx2(const uint8_t* rows, uint32_t row_words, const VectorStep& s, uint16_t* scratch) {
    const size_t row_bytes = 2 * size_t{row_words};
    for (uint32_t g = 0; g < row_words / kGroupSlots; ++g)
        for (uint32_t h = 0; h < kSlotBlockRows / 16; ++h) {
            const uint8_t* at = rows + 16 * h * row_bytes + 2 * kGroupSlots * g;
            __m256i x[8];
            for (int i = 0; i < 8; ++i)
                x[i] = apply_step<kShape>(load_row_pair(at + i * row_bytes, at + (i + 8) * row_bytes), s);
            transpose_8x16(x);
            uint16_t* slots = scratch + kGroupSlots * g * kSlotBlockRows + 16 * h;
            for (int k = 0; k < 8; ++k) _mm256_store_si256(reinterpret_cast<__m256i*>(slots + k * kSlotBlockRows), x[k]);
        }
}

// P slots' words of rows 0..15 (rows 0..7 in lane 0, 8..15 in lane 1)
// interleaved: w[i] holds, in row order, rows i*8/P.. of each lane.
template <int P>
KAVREL_AVX2 inline void interleave(const __m256i* v, __m256i* w) {
    if constexpr (P == 2) {
        w[0] = _mm256_unpacklo_epi16(v[0], v[1]);
        w[1] = _mm256_unpackhi_epi16(v[0], v[1]);
    } else {
        // Pairs of slots first, then pairs of pairs.
        __m256i pairs[P], joined[P];
        for (int q = 0; q < P / 2; ++q) interleave<2>(v + 2 * q, pairs + 2 * q);
        for (int q = 0; q < P / 2; q += 2)
            for (int half = 0; half < 2; ++half) {
                const __m256i a = pairs[2 * q + half], b = pairs[2 * q + 2 + half];
                joined[2 * q + 2 * half] = _mm256_unpacklo_epi32(a, b);
                joined[2 * q + 2 * half + 1] = _mm256_unpackhi_epi32(a, b);
            }
        if constexpr (P == 4) {
            for (int i = 0; i < 4; ++i) w[i] = joined[i];
        } else {
            // joined[0..3] rows 0-1, 2-3, 4-5, 6-7 of slots 0-3; joined[4..7] of slots 4-7.
            for (int i = 0; i < 4; ++i) {
                w[2 * i] = _mm256_unpacklo_epi64(joined[i], joined[i + 4]);
                w[2 * i + 1] = _mm256_unpackhi_epi64(joined[i], joined[i + 4]);
            }
        }
    }
}

// One channel of P places (2, 4 or 8): 32 rows in whole vectors.
template <int P>
KAVREL_AVX2 void share_channel_avx2(const SlotPlan::Channel& ch, const uint16_t* scratch, uint16_t* out) {
    for (uint32_t h = 0; h < kSlotBlockRows / 16; ++h) {
        __m256i v[P], w[P];
        for (int p = 0; p < P; ++p)
            v[p] = _mm256_load_si256(reinterpret_cast<const __m256i*>(scratch + ch.slot[p] * kSlotBlockRows) + h);
        interleave<P>(v, w);
        uint16_t* rows = out + 16 * P * h;
        for (int j = 0; j < P / 2; ++j) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(rows + 16 * j), _mm256_permute2x128_si256(w[2 * j], w[2 * j + 1], 0x20));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(rows + 8 * P + 16 * j),
                                _mm256_permute2x128_si256(w[2 * j], w[2 * j + 1], 0x31));
        }
    }
}

// Any other count of places: the channel's slots turned back to rows, eight
// places at a time (8 x 16 transposes), and each row's eight words stored at
// its place. The stores rise through the target, so the words one leaves
// past its row's share are overwritten by the next; in the channel's last
// block (kCut) the stores that reach past the block are cut at its end.
// kGroups: the channel's groups of eight places, 0 for any count (the
// fixed counts keep the turned rows in registers).
template <uint32_t kGroups, bool kCut>
KAVREL_AVX2 void share_channel_rows_avx2(const SlotPlan::Channel& ch, const uint16_t* scratch, uint16_t* out) {
    const uint32_t places = ch.places;
    const uint32_t groups = kGroups ? kGroups : (places + 7) / 8;
    const uint32_t cut = static_cast<uint32_t>(kSlotBlockRows) * places;
    __m256i x[kGroups ? kGroups : kMaxBlockSlots / 8][8];
    for (uint32_t h = 0; h < kSlotBlockRows / 16; ++h) {
        for (uint32_t g = 0; g < groups; ++g) {
            for (uint32_t k = 0; k < 8; ++k) {
                const uint32_t p = std::min(8 * g + k, places - 1);
                x[g][k] = _mm256_load_si256(reinterpret_cast<const __m256i*>(scratch + ch.slot[p] * kSlotBlockRows) + h);
            }
            transpose_8x16(x[g]);
        }
        // x[g][k]: rows k and k + 8 of this half, places 8g.. of each.
        for (uint32_t r = 0; r < 16; ++r)
            for (uint32_t g = 0; g < groups; ++g) {
                const __m128i v = r < 8 ? _mm256_castsi256_si128(x[g][r]) : _mm256_extracti128_si256(x[g][r - 8], 1);
                const uint32_t at = (16 * h + r) * places + 8 * g;
                if (!kCut || at + 8 <= cut) {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), v);
                } else {
                    alignas(16) uint16_t share[8];
                    _mm_store_si128(reinterpret_cast<__m128i*>(share), v);
                    std::memcpy(out + at, share, (cut - at) * sizeof(uint16_t));
                }
            }
    }
}

template <bool kCut>
KAVREL_AVX2 void share_rows_avx2(const SlotPlan::Channel& ch, const uint16_t* scratch, uint16_t* out) {
    switch ((ch.places + 7) / 8) {
    case 1: return share_channel_rows_avx2<1, kCut>(ch, scratch, out);
    case 2: return share_channel_rows_avx2<2, kCut>(ch, scratch, out);
    case 3: return share_channel_rows_avx2<3, kCut>(ch, scratch, out);
    default: return share_channel_rows_avx2<0, kCut>(ch, scratch, out);
    }
}

KAVREL_AVX2 void share_block_avx2(const SlotPlan& plan, const uint16_t* scratch, uint64_t block,
                                  const uint64_t* channel_blocks, const ChunkTargets& t) {
    for (int i = 0; i < plan.channel_count; ++i) {
        if (block >= channel_blocks[i]) continue;
        const SlotPlan::Channel& ch = plan.channels[i];
        uint16_t* out = t.channel[ch.index] + block * kSlotBlockRows * ch.places;
        switch (ch.places) {
        case 1: {
            const auto* a = reinterpret_cast<const __m256i*>(scratch + ch.slot[0] * kSlotBlockRows);
            for (uint32_t h = 0; h < kSlotBlockRows / 16; ++h)
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 16 * h), _mm256_load_si256(a + h));
            break;
        }
        case 2: share_channel_avx2<2>(ch, scratch, out); break;
        case 4: share_channel_avx2<4>(ch, scratch, out); break;
        case 8: share_channel_avx2<8>(ch, scratch, out); break;
        default:
            if (block + 1 < channel_blocks[i])
                share_rows_avx2<false>(ch, scratch, out);
            else
                share_rows_avx2<true>(ch, scratch, out);
            break;
        }
    }
}

template <StepShape kShape>
KAVREL_AVX2 void deliver_avx2(const SlotPlan& plan, const uint8_t* raw, uint64_t blocks, const uint64_t* channel_blocks,
                  const ChunkTargets& t) {
    SlotScratch scratch;
    const VectorStep s = vector_step(plan.word_step);
    const size_t block_bytes = 2 * size_t{plan.row_words} * kSlotBlockRows;
    for (uint64_t b = 0; b < blocks; ++b) {
        turn_block_avx2<kShape>(raw + b * block_bytes, plan.row_words, s, scratch.words);
        share_block_avx2(plan, scratch.words, b, channel_blocks, t);
    }
}

KAVREL_VECTOR_CODE_END

#endif

bool use_avx512(const SlotPlan& plan) {
    return plan.kernel >= VectorKernel::kAvx512 && plan.folded && cpu_has_avx512gfni();
}
bool use_avx2(const SlotPlan& plan) { return plan.kernel >= VectorKernel::kAvx2 && plan.folded && cpu_has_avx2(); }

// Rows of `plan` taken `times` at once, as one row of the same channels
// with `times` as many places.
void widen(const SlotPlan& plan, uint32_t times, SlotPlan& wide) {
    wide = plan;
    wide.row_words = plan.row_words * times;
    for (int i = 0; i < plan.channel_count; ++i) {
        const SlotPlan::Channel& ch = plan.channels[i];
        SlotPlan::Channel& w = wide.channels[i];
        w.places = ch.places * times;
        for (uint32_t q = 0; q < times; ++q)
            for (uint32_t p = 0; p < ch.places; ++p)
                w.slot[q * ch.places + p] = static_cast<uint8_t>(q * plan.row_words + ch.slot[p]);
    }
}

// Channels whose share leaves a block in whole vectors or rows.
bool by_blocks(const SlotPlan::Channel& ch, bool vector) { return ch.places == 1 || vector; }

}  // namespace

void deliver_slot_blocks(const SlotPlan& plan, std::span<const uint8_t> raw, const uint64_t* full_rows,
                         const ChunkTargets& t, uint64_t* done) {
    std::fill(done, done + plan.channel_count, uint64_t{0});
    const uint32_t times = kGroupSlots / std::gcd(plan.row_words, kGroupSlots);
    if (plan.row_words == 0 || plan.row_words * times > kMaxBlockSlots) return;
    const bool avx512 = use_avx512(plan);
    const bool avx2 = !avx512 && use_avx2(plan);
    SlotPlan wide;
    if (times > 1) widen(plan, times, wide);
    const SlotPlan& rows = times > 1 ? wide : plan;
    // Blocks pay off only where every channel's share leaves them in whole
    // vectors or rows: turning slots that then go word by word is work for
    // nothing.
    const auto taken = [&](const SlotPlan::Channel& ch) { return by_blocks(ch, avx512 || avx2); };
    if (!std::all_of(rows.channels, rows.channels + rows.channel_count, taken)) return;

    const uint64_t block_rows = kSlotBlockRows * times;
    uint64_t channel_blocks[kMaxCaptureChannels];
    uint64_t blocks = 0;
    for (int i = 0; i < plan.channel_count; ++i) {
        channel_blocks[i] = full_rows[i] / block_rows;
        blocks = std::max(blocks, channel_blocks[i]);
        done[i] = channel_blocks[i] * block_rows;
    }
    if (blocks == 0) return;
#ifdef KAVREL_VECTOR_KERNELS
    if (avx512) return deliver_blocks_avx512(rows, raw.data(), blocks, channel_blocks, t);
    if (avx2)
        return with_step_shape(plan.word_step, [&](auto shape) {
            deliver_avx2<decltype(shape)::value>(rows, raw.data(), blocks, channel_blocks, t);
        });
#endif
    if (plan.table)
        deliver_portable(rows, raw.data(), blocks, channel_blocks, t, TableWordStep{plan.table});
    else
        deliver_portable(rows, raw.data(), blocks, channel_blocks, t, BitwiseWordStep{plan.and_mask, plan.xor_mask});
}

}  // namespace kavrel::brdctl
