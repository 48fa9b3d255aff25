// The block path in 512-bit registers. A block is turned eight slots by 32
// rows at a time (four rows to a register, so that in-lane transposes leave
// each slot's 32 rows in a fixed order), the bit reversal is one
// Galois-field affine and a byte swap, and the step's mask and flip are one
// ternary operation. Channels of 2, 4 or 8 places zip their slots with
// two-source permutes; others turn their slots back to four rows a
// register, which channels of fewer than eight places compress to their
// words and channels of 16, 24 or 32 places put together from their
// groups' lanes. Every channel's share leaves in whole vectors, so that a
// target written past the cache takes whole lines.
#include <algorithm>
#include <array>
#include <bit>

#include "brdctl/adc/slot_block_layout.h"
#include "brdctl/core/vector_kernels.h"

#ifdef KAVREL_VECTOR_KERNELS

namespace kavrel::brdctl {

namespace {

KAVREL_VECTOR_CODE_BEGIN

// Rows of one slot in a register.
constexpr uint32_t kSpanRows = 32;
constexpr uint32_t kSpans = kSlotBlockRows / kSpanRows;

struct WideStep {
    __m512i and_mask, xor_mask;
    StepShifts shifts;
};

KAVREL_AVX512GFNI WideStep wide_step(const WordStep& w) {
    return {_mm512_set1_epi16(static_cast<short>(w.and_mask)), _mm512_set1_epi16(static_cast<short>(w.xor_mask)),
            step_shifts(w)};
}

alignas(16) constexpr uint8_t kSwapBytes[16] = {1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14};
// The affine matrix whose product takes a byte's bits in reverse order.
constexpr long long kReverseByteBits = 0x8040201008040201;

KAVREL_AVX512GFNI inline __m512i reverse_words(__m512i v) {
    const __m512i swap = _mm512_broadcast_i32x4(_mm_load_si128(reinterpret_cast<const __m128i*>(kSwapBytes)));
    v = _mm512_gf2p8affine_epi64_epi8(v, _mm512_set1_epi64(kReverseByteBits), 0);
    return _mm512_shuffle_epi8(v, swap);
}

template <StepShape kShape>
KAVREL_AVX512GFNI inline __m512i apply_step(__m512i v, const WideStep& s) {
    if constexpr (kShape == StepShape::kRight) v = _mm512_srl_epi16(v, s.shifts.count);
    if constexpr (kShape == StepShape::kLeft) v = _mm512_sll_epi16(v, s.shifts.count);
    if constexpr (kShape == StepShape::kReverse) v = reverse_words(v);
    if constexpr (kShape == StepShape::kReverseShift) {
        v = _mm512_srl_epi16(reverse_words(v), s.shifts.drop);
        v = s.shifts.right ? _mm512_srl_epi16(v, s.shifts.count) : _mm512_sll_epi16(v, s.shifts.count);
    }
    // (v & and_mask) ^ xor_mask
    return _mm512_ternarylogic_epi32(v, s.and_mask, s.xor_mask, 0x6A);
}

// Words 0..7 of rows i, i+8, i+16 and i+24 in the four lanes of x[i]; three
// rounds of in-lane unpacks leave slot k of rows 0..31 in x[k].
KAVREL_AVX512GFNI inline void transpose_8x32(__m512i x[8]) {
    __m512i t[8], u[8];
    for (int i = 0; i < 4; ++i) {
        t[2 * i] = _mm512_unpacklo_epi16(x[2 * i], x[2 * i + 1]);
        t[2 * i + 1] = _mm512_unpackhi_epi16(x[2 * i], x[2 * i + 1]);
    }
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            u[4 * i + 2 * j] = _mm512_unpacklo_epi32(t[4 * i + j], t[4 * i + j + 2]);
            u[4 * i + 2 * j + 1] = _mm512_unpackhi_epi32(t[4 * i + j], t[4 * i + j + 2]);
        }
    for (int k = 0; k < 4; ++k) {
        x[2 * k] = _mm512_unpacklo_epi64(u[k], u[k + 4]);
        x[2 * k + 1] = _mm512_unpackhi_epi64(u[k], u[k + 4]);
    }
}

// 16 bytes at `at` and at three further steps of `stride`, in lanes 0..3.
KAVREL_AVX512GFNI inline __m512i load_lanes(const uint8_t* at, size_t stride) {
    const auto piece = [&](int i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + i * stride)); };
    __m512i v = _mm512_castsi128_si512(piece(0));
    v = _mm512_inserti32x4(v, piece(1), 1);
    v = _mm512_inserti32x4(v, piece(2), 2);
    return _mm512_inserti32x4(v, piece(3), 3);
}

// The scratch holds each span of a slot in row order, or in quad order:
// row 4i+j at word 8j+i, so that lane j holds rows j, j+4, ..., j+28. Quad
// order is what the turn leaves when register i holds rows 4i..4i+3, which
// a whole load gives for rows of eight slots; and the turn back of eight
// such slots leaves rows 4i..4i+3 in register i again, row 4i+j in lane j.
// Row order spares channels of one place a permute where no channel turns
// back.
enum class ScratchOrder { kRows, kQuads };

constexpr uint32_t quad_position(uint32_t row) { return 8 * (row % 4) + row / 4; }

ScratchOrder scratch_order(const SlotPlan& plan) {
    if (plan.row_words == kGroupSlots) return ScratchOrder::kQuads;
    for (int i = 0; i < plan.channel_count; ++i) {
        const uint32_t places = plan.channels[i].places;
        if (places > kGroupSlots || !std::has_single_bit(places)) return ScratchOrder::kQuads;
    }
    return ScratchOrder::kRows;
}

alignas(64) constexpr std::array<uint16_t, kSpanRows> kFromQuadOrder = [] {
    std::array<uint16_t, kSpanRows> v{};
    for (uint32_t r = 0; r < kSpanRows; ++r) v[r] = static_cast<uint16_t>(quad_position(r));
    return v;
}();

template <StepShape kShape, ScratchOrder kOrder, bool kWholeRows>
KAVREL_AVX512GFNI void turn_groups(const uint8_t* rows, uint32_t row_words, const WideStep& s, uint16_t* scratch) {
    const size_t row_bytes = 2 * size_t{row_words};
    for (uint32_t g = 0; g < row_words / kGroupSlots; ++g)
        for (uint32_t h = 0; h < kSpans; ++h) {
            const uint8_t* at = rows + kSpanRows * h * row_bytes + 2 * kGroupSlots * g;
            __m512i x[8];
            for (int i = 0; i < 8; ++i) {
                __m512i v;
                if constexpr (kOrder == ScratchOrder::kRows)
                    v = load_lanes(at + i * row_bytes, 8 * row_bytes);  // rows i, i+8, i+16, i+24
                else if constexpr (kWholeRows)
                    v = _mm512_loadu_si512(at + 4 * i * row_bytes);
                else
                    v = load_lanes(at + 4 * i * row_bytes, row_bytes);
                x[i] = apply_step<kShape>(v, s);
            }
            transpose_8x32(x);
            uint16_t* slots = scratch + kGroupSlots * g * kSlotBlockRows + kSpanRows * h;
            for (int k = 0; k < 8; ++k) _mm512_store_si512(slots + k * kSlotBlockRows, x[k]);
        }
}

template <StepShape kShape, ScratchOrder kOrder>
KAVREL_AVX512GFNI void turn_block(const uint8_t* rows, uint32_t row_words, const WideStep& s, uint16_t* scratch) {
    if (kOrder == ScratchOrder::kQuads && row_words == kGroupSlots)
        turn_groups<kShape, kOrder, true>(rows, row_words, s, scratch);
    else
        turn_groups<kShape, kOrder, false>(rows, row_words, s, scratch);
}

// Element i of zip(a, b): element i / 2 of a (i even) or of b (i odd),
// counted from the upper half of each for kHigh; of rows in quad order for
// kQuads.
template <class Element, bool kHigh, bool kQuads>
struct ZipIndex {
    static constexpr uint32_t kCount = 64 / sizeof(Element);
    alignas(64) static constexpr std::array<Element, kCount> kValues = [] {
        std::array<Element, kCount> v{};
        for (uint32_t i = 0; i < kCount; ++i) {
            const uint32_t element = i / 2 + (kHigh ? kCount / 2 : 0);
            v[i] = static_cast<Element>((i % 2 ? kCount : 0) + (kQuads ? quad_position(element) : element));
        }
        return v;
    }();
};

template <class Element, bool kHigh, bool kQuads>
KAVREL_AVX512GFNI inline __m512i zip(__m512i a, __m512i b) {
    const __m512i index = _mm512_load_si512(ZipIndex<Element, kHigh, kQuads>::kValues.data());
    if constexpr (sizeof(Element) == 2) return _mm512_permutex2var_epi16(a, index, b);
    if constexpr (sizeof(Element) == 4) return _mm512_permutex2var_epi32(a, index, b);
    if constexpr (sizeof(Element) == 8) return _mm512_permutex2var_epi64(a, index, b);
}

// v holds groups of kGroup slots, each as kGroup registers of its rows in
// order (a row's slots side by side; single slots in quad order, for
// kQuads); neighbouring groups are joined into groups of twice the slots,
// whose rows (of Element width) interleave.
template <class Element, int P, int kGroup, bool kQuads = false>
KAVREL_AVX512GFNI inline void zip_round(__m512i (&v)[P]) {
    __m512i out[P];
    for (int k = 0; k < P / (2 * kGroup); ++k)
        for (int j = 0; j < kGroup; ++j) {
            const __m512i a = v[2 * k * kGroup + j], b = v[(2 * k + 1) * kGroup + j];
            out[2 * k * kGroup + 2 * j] = zip<Element, false, kQuads>(a, b);
            out[2 * k * kGroup + 2 * j + 1] = zip<Element, true, kQuads>(a, b);
        }
    for (int p = 0; p < P; ++p) v[p] = out[p];
}

// Where a channel's vectors go, in order: stored as they come.
struct PlainSink {
    uint16_t* out;
    KAVREL_AVX512GFNI void put(__m512i v) {
        _mm_prefetch(reinterpret_cast<const char*>(out + 8 * kSpanRows), _MM_HINT_ET0);
        _mm512_storeu_si512(out, v);
        out += kSpanRows;
    }
};

// Or in whole cache lines past the cache, for targets that will not be
// read before they would have left it: each line joins the end of one
// vector and the start of the next, shifted by the target's offset in its
// first line; the part lines at either end are plain stores.
class LineSink {
public:
    KAVREL_AVX512GFNI void start(uint16_t* out) {
        shift_ = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(out) % 64 / 2);
        line_ = out;
        first_ = true;
        // Line word i: word i + 32 - shift of (carry, next).
        alignas(64) uint16_t index[kSpanRows];
        for (uint32_t i = 0; i < kSpanRows; ++i) index[i] = static_cast<uint16_t>(i + kSpanRows - shift_);
        index_ = _mm512_load_si512(index);
    }
    KAVREL_AVX512GFNI void put(__m512i v) {
        if (shift_ == 0) {
            _mm512_stream_si512(reinterpret_cast<__m512i*>(line_), v);
        } else if (first_) {
            _mm512_mask_storeu_epi16(line_, (__mmask32{1} << (kSpanRows - shift_)) - 1, v);
            line_ -= shift_;
            first_ = false;
        } else {
            _mm512_stream_si512(reinterpret_cast<__m512i*>(line_), _mm512_permutex2var_epi16(carry_, index_, v));
        }
        carry_ = v;
        line_ += kSpanRows;
    }
    KAVREL_AVX512GFNI void finish() {
        if (shift_ != 0 && !first_)
            _mm512_mask_storeu_epi16(line_, (__mmask32{1} << shift_) - 1,
                                     _mm512_permutex2var_epi16(carry_, index_, _mm512_setzero_si512()));
    }

private:
    uint16_t* line_ = nullptr;  // where the next line starts
    uint32_t shift_ = 0;        // words of the first line before the target
    bool first_ = true;
    __m512i carry_, index_;
};

// One channel of P places (2, 4 or 8): each span's slots zipped into rows.
template <int P, ScratchOrder kOrder, class Sink>
KAVREL_AVX512GFNI Sink share_zipped(const SlotPlan::Channel& ch, const uint16_t* scratch, Sink out) {
    for (uint32_t h = 0; h < kSpans; ++h) {
        __m512i v[P];
        for (int p = 0; p < P; ++p) v[p] = _mm512_load_si512(scratch + ch.slot[p] * kSlotBlockRows + kSpanRows * h);
        zip_round<uint16_t, P, 1, kOrder == ScratchOrder::kQuads>(v);
        if constexpr (P >= 4) zip_round<uint32_t, P, 2>(v);
        if constexpr (P >= 8) zip_round<uint64_t, P, 4>(v);
        for (int p = 0; p < P; ++p) out.put(v[p]);
    }
    return out;
}

// Places 8g..8g+7 of span h's rows turned back: rows 4i..4i+3 in x[i]
// (lane j: row 4i+j). Places past the channel's repeat its last.
KAVREL_AVX512GFNI inline void turn_back(const SlotPlan::Channel& ch, const uint16_t* scratch, uint32_t h, uint32_t g,
                                        __m512i (&x)[8]) {
    for (uint32_t k = 0; k < 8; ++k) {
        const uint32_t p = std::min(8 * g + k, ch.places - 1);
        x[k] = _mm512_load_si512(scratch + ch.slot[p] * kSlotBlockRows + kSpanRows * h);
    }
    transpose_8x32(x);
}

// Fewer than eight places: each register's four rows compressed to their
// places in a staging area in the first cache level, which then leaves in
// whole vectors.
template <class Sink>
KAVREL_AVX512GFNI Sink share_few_rows(const SlotPlan::Channel& ch, const uint16_t* scratch, Sink sink) {
    // Two areas, each read a span after it was written: a load of what
    // several stores just wrote would wait for them to land.
    alignas(64) uint16_t rows[2][kSpanRows * (kGroupSlots + 1)];
    const uint32_t places = ch.places;
    const auto keep = static_cast<__mmask32>(((1u << places) - 1) * 0x01010101u);
    for (uint32_t h = 0; h <= kSpans; ++h) {
        if (h < kSpans) {
            __m512i x[8];
            turn_back(ch, scratch, h, 0, x);
            // Rising, so that each store's words past its rows are overwritten.
            uint16_t* area = rows[h % 2];
            for (uint32_t i = 0; i < 8; ++i)
                _mm512_storeu_si512(area + 4 * i * places, _mm512_maskz_compress_epi16(keep, x[i]));
        }
        if (h > 0)
            for (uint32_t p = 0; p < places; ++p) sink.put(_mm512_load_si512(rows[(h - 1) % 2] + kSpanRows * p));
    }
    return sink;
}

// Which lanes of the M groups' registers make up vector n of four rows:
// lane q holds sequence lane 4n+q, that is lane (4n+q)/M of group (4n+q)%M.
template <int M>
struct GroupAssembly {
    struct Piece {
        __mmask8 lanes;
        alignas(64) int64_t index[8];
    };
    static constexpr std::array<std::array<Piece, M>, M> kPieces = [] {
        std::array<std::array<Piece, M>, M> t{};
        for (int n = 0; n < M; ++n)
            for (int q = 0; q < 4; ++q) {
                const int at = 4 * n + q;
                Piece& piece = t[n][at % M];
                piece.lanes = static_cast<__mmask8>(piece.lanes | 3 << (2 * q));
                piece.index[2 * q] = 2 * (at / M);
                piece.index[2 * q + 1] = 2 * (at / M) + 1;
            }
        return t;
    }();
};

// 8M places: the rows leave straight from the M groups' registers, each
// vector put together from the lanes that hold its rows.
template <int M, class Sink>
KAVREL_AVX512GFNI Sink share_group_rows(const SlotPlan::Channel& ch, const uint16_t* scratch, Sink sink) {
    for (uint32_t h = 0; h < kSpans; ++h) {
        __m512i x[M][8];
        for (int g = 0; g < M; ++g) turn_back(ch, scratch, h, static_cast<uint32_t>(g), x[g]);
        for (int i = 0; i < 8; ++i)
            for (int n = 0; n < M; ++n) {
                __m512i v = _mm512_setzero_si512();
                for (int g = 0; g < M; ++g) {
                    const auto& piece = GroupAssembly<M>::kPieces[n][g];
                    if (piece.lanes)
                        v = _mm512_mask_permutexvar_epi64(v, piece.lanes, _mm512_load_si512(piece.index), x[g][i]);
                }
                sink.put(v);
            }
    }
    return sink;
}

// Rows 4i+J of a span, turned back in x[i] (lane J, places 8g..8g+7), each
// stored at its place in `rows`.
template <int J>
KAVREL_AVX512GFNI inline void store_lane_rows(const __m512i (&x)[8], uint32_t g, uint32_t places, uint16_t* rows) {
    for (uint32_t i = 0; i < 8; ++i)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(rows + (4 * i + J) * places + 8 * g),
                         _mm512_extracti32x4_epi32(x[i], J));
}

// Any other count of places: each span's slots turned back to rows eight
// places at a time into a staging area in the first cache level, which
// then leaves in whole vectors. A row's last group leaves words past the
// row's share; the groups go from the last down and the rows rise, so the
// next row's first group overwrites them later.
template <class Sink>
KAVREL_AVX512GFNI Sink share_rows(const SlotPlan::Channel& ch, const uint16_t* scratch, Sink sink) {
    alignas(64) uint16_t rows[kSpanRows * kMaxBlockSlots + 8];
    const uint32_t places = ch.places;
    for (uint32_t h = 0; h < kSpans; ++h) {
        for (uint32_t g = (places + 7) / 8; g-- > 0;) {
            __m512i x[8];
            turn_back(ch, scratch, h, g, x);
            store_lane_rows<0>(x, g, places, rows);
            store_lane_rows<1>(x, g, places, rows);
            store_lane_rows<2>(x, g, places, rows);
            store_lane_rows<3>(x, g, places, rows);
        }
        for (uint32_t p = 0; p < places; ++p) sink.put(_mm512_load_si512(rows + kSpanRows * p));
    }
    return sink;
}

// A channel of one place: its slot as it is.
template <ScratchOrder kOrder, class Sink>
KAVREL_AVX512GFNI void share_single(const SlotPlan::Channel& ch, const uint16_t* scratch, Sink& sink) {
    const uint16_t* slot = scratch + ch.slot[0] * kSlotBlockRows;
    const __m512i order = _mm512_load_si512(kFromQuadOrder.data());
    for (uint32_t h = 0; h < kSpans; ++h) {
        const __m512i v = _mm512_load_si512(slot + kSpanRows * h);
        sink.put(kOrder == ScratchOrder::kQuads ? _mm512_permutexvar_epi16(order, v) : v);
    }
}

// Each channel's share of the block, to its sink. In row order there are
// only channels of 1, 2, 4 and 8 places. The sinks pass by value, so that
// the vector stores, which may alias anything, leave them in registers;
// but for the four vectors of one place, copying the sink costs more.
template <ScratchOrder kOrder, class Sink>
KAVREL_AVX512GFNI void share_block(const SlotPlan& plan, const uint16_t* scratch, uint64_t block,
                                   const uint64_t* channel_blocks, Sink* sinks) {
    for (int i = 0; i < plan.channel_count; ++i) {
        if (block >= channel_blocks[i]) continue;
        const SlotPlan::Channel& ch = plan.channels[i];
        Sink& sink = sinks[i];
        switch (ch.places) {
        case 1: share_single<kOrder>(ch, scratch, sink); break;
        case 2: sink = share_zipped<2, kOrder>(ch, scratch, sink); break;
        case 4: sink = share_zipped<4, kOrder>(ch, scratch, sink); break;
        case 8: sink = share_zipped<8, kOrder>(ch, scratch, sink); break;
        default:
            if constexpr (kOrder == ScratchOrder::kQuads) {
                if (ch.places == 16)
                    sink = share_group_rows<2>(ch, scratch, sink);
                else if (ch.places == 24)
                    sink = share_group_rows<3>(ch, scratch, sink);
                else if (ch.places == 32)
                    sink = share_group_rows<4>(ch, scratch, sink);
                else if (ch.places < kGroupSlots)
                    sink = share_few_rows(ch, scratch, sink);
                else
                    sink = share_rows(ch, scratch, sink);
            }
            break;
        }
    }
}

template <StepShape kShape, ScratchOrder kOrder, class Sink>
KAVREL_AVX512GFNI void deliver(const SlotPlan& plan, const uint8_t* raw, uint64_t blocks,
                               const uint64_t* channel_blocks, Sink* sinks) {
    SlotScratch scratch;
    const WideStep s = wide_step(plan.word_step);
    const size_t block_bytes = 2 * size_t{plan.row_words} * kSlotBlockRows;
    for (uint64_t b = 0; b < blocks; ++b) {
        turn_block<kShape, kOrder>(raw + b * block_bytes, plan.row_words, s, scratch.words);
        share_block<kOrder>(plan, scratch.words, b, channel_blocks, sinks);
    }
}

template <ScratchOrder kOrder, class Sink>
KAVREL_AVX512GFNI void deliver_in(const SlotPlan& plan, const uint8_t* raw, uint64_t blocks,
                                  const uint64_t* channel_blocks, Sink* sinks) {
    with_step_shape(plan.word_step, [&](auto shape) {
        deliver<decltype(shape)::value, kOrder>(plan, raw, blocks, channel_blocks, sinks);
    });
}

template <class Sink>
KAVREL_AVX512GFNI void deliver_to(const SlotPlan& plan, const uint8_t* raw, uint64_t blocks,
                                  const uint64_t* channel_blocks, Sink* sinks) {
    if (scratch_order(plan) == ScratchOrder::kQuads)
        deliver_in<ScratchOrder::kQuads>(plan, raw, blocks, channel_blocks, sinks);
    else
        deliver_in<ScratchOrder::kRows>(plan, raw, blocks, channel_blocks, sinks);
}

KAVREL_AVX512GFNI void deliver_past_cache(const SlotPlan& plan, const uint8_t* raw, uint64_t blocks,
                                          const uint64_t* channel_blocks, const ChunkTargets& t) {
    LineSink sinks[kMaxCaptureChannels];
    for (int i = 0; i < plan.channel_count; ++i) sinks[i].start(t.channel[plan.channels[i].index]);
    deliver_to(plan, raw, blocks, channel_blocks, sinks);
    for (int i = 0; i < plan.channel_count; ++i)
        if (channel_blocks[i] > 0) sinks[i].finish();
    // The line stores are weakly ordered: all of them land before the caller reads.
    _mm_sfence();
}

KAVREL_VECTOR_CODE_END

}  // namespace

void deliver_blocks_avx512(const SlotPlan& plan, const uint8_t* raw, uint64_t blocks, const uint64_t* channel_blocks,
                           const ChunkTargets& t) {
    if (t.past_cache) return deliver_past_cache(plan, raw, blocks, channel_blocks, t);
    PlainSink sinks[kMaxCaptureChannels];
    for (int i = 0; i < plan.channel_count; ++i) sinks[i].out = t.channel[plan.channels[i].index];
    deliver_to(plan, raw, blocks, channel_blocks, sinks);
}

}  // namespace kavrel::brdctl

#endif
