// The one-pass slot delivery against the plain de-interleave and copy it
// replaces, over a table of layouts x steps x chunk sizes x trims, with the
// AVX-512, AVX2 and portable kernels: same counts, same phase, same samples,
// nothing written beyond any channel's share.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "adc_session.h"
#include "brdctl/adc/adc_state.h"
#include "brdctl/adc/delivery.h"
#include "delivered.h"
#include "delivery_cases.h"
#include "brdctl/adc/slot_delivery.h"
#include "brdctl/adc/unpack.h"
#include "support/case_name.h"

namespace kavrel::test {
namespace {

using brdctl::BoardRecord;

struct Layout {
    const char* name;
    int channels;
    std::vector<int32_t> pattern;
    std::vector<int32_t> slot_indexes = {};  // given explicitly, else in slot order
};

// Each slot twice in a row, or followed by `second`.
std::vector<int32_t> pairs(const std::vector<int32_t>& p, int32_t second = -1) {
    std::vector<int32_t> out;
    for (const int32_t c : p) out.insert(out.end(), {c, second < 0 ? c : second});
    return out;
}

std::vector<int32_t> backwards(std::vector<int32_t> p) { return {p.rbegin(), p.rend()}; }

const Layout kLayouts[] = {
    {"console", 4, {1, 1, 2, 2, 3, 3, 4, 4}},
    {"repeated channels", 4, {1, 2, 1, 2, 3, 4, 3, 4}},
    {"alternating", 2, {1, 2}},
    {"zero slots", 2, {1, 0, 2, 0}},
    {"leading zero slots", 3, {0, 0, 1, 2, 3}},
    {"odd slot counts", 2, {1, 1, 1, 2}},
    {"three channels", 3, {1, 2, 3}},
    {"one slot", 1, {1}},
    {"seven slots", 3, {3, 1, 0, 2, 1, 3, 3}},
    {"channel beyond the session", 2, {1, 1, 3, 3, 2, 2}},
    {"channel without slots", 3, {1, 3, 1, 3}},
    {"32 channels", 32, counting_pattern(32, 1)},
    {"32 channels twice", 32, counting_pattern(32, 2)},
    {"32 channels in pairs", 32, pairs(counting_pattern(32, 1))},
    {"32 channels backwards", 32, backwards(counting_pattern(32, 1))},
    {"32 channels, zero slots between", 32, pairs(counting_pattern(32, 1), 0)},
    {"16 channels of four", 16, counting_pattern(16, 4)},
    {"24 channels of three", 24, counting_pattern(24, 3)},
    {"eight slots of four channels", 4, {1, 2, 1, 2, 3, 4, 3, 4}},
    {"channels beyond the session in 16 slots", 6, counting_pattern(8, 2)},
    {"twelve slots, two each", 6, counting_pattern(6, 2)},
    {"100 slots", 20, counting_pattern(20, 5)},
    {"one channel, five slots", 1, {1, 1, 1, 1, 1}},
    {"one channel of eight", 1, counting_pattern(1, 8)},
    // Channels of 3, 5, 6 and 7 places a row, odd slot counts, and channels
    // in both halves of a row: the block path's rows of any width.
    {"three and five places", 2, {1, 2, 1, 2, 1, 2, 2, 2}},
    {"six places and two", 2, {1, 1, 1, 2, 1, 1, 2, 1}},
    {"seven places and one", 2, {1, 1, 1, 1, 2, 1, 1, 1}},
    {"channel in both halves", 3, {1, 2, 3, 3, 2, 1, 1, 3, 2}},
    {"eleven slots, zero between", 3, {2, 0, 1, 3, 1, 0, 2, 1, 3, 1, 2}},
    {"thirteen places of one channel", 2, {1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1}},
    {"six slots, three of one channel", 3, {1, 1, 1, 2, 2, 3}},
    {"ten slots of three channels", 3, {1, 1, 1, 1, 1, 2, 2, 2, 3, 3}},
    // Widened to 24, 16 and 8 places, and to 32 and 8: rows put together
    // from several groups' registers.
    {"seven slots, one zero", 3, {3, 1, 0, 2, 1, 3, 3}},
    {"four places and one", 2, {1, 1, 1, 1, 2}},
    // Places in another order than their slots.
    {"six places out of order and two", 2, {1, 1, 1, 2, 1, 1, 2, 1}, {2, 1, 3, 1, 4, 6, 2, 5}},
};

// Each kernel set the CPU has (those it lacks fall back to the next), and
// targets written past the cache (by whole lines, whatever the target's
// offset in its first line).
struct Kernels {
    brdctl::VectorKernel widest;
    bool past_cache;
    const char* name;
};
const Kernels kKernels[] = {{brdctl::VectorKernel::kAvx512, false, "AVX-512"},
                            {brdctl::VectorKernel::kAvx512, true, "AVX-512 past the cache"},
                            {brdctl::VectorKernel::kAvx2, false, "AVX2"},
                            {brdctl::VectorKernel::kPortable, false, "portable"}};

// Deliveries start at a pattern phase other than the first.
constexpr int32_t kStartPhase = 3;

// Channel c's target starts at c * stride + guard; `trim` samples fewer than
// its block (odd trims cut rows apart) go to it.
brdctl::ChunkTargets targets_in(Delivered& d, const BoardRecord& r, size_t stride, uint32_t trim) {
    brdctl::ChunkTargets t;
    for (int c = 0; c < r.numberofchannels; ++c) {
        t.channel[c] = d.storage.data() + c * stride + kGuardWords;
        const uint32_t n = r.chunk_channel_samples[c];
        t.count[c] = n > trim * (c % 3) ? n - trim * (c % 3) : 0;
    }
    return t;
}

Delivered reference(BoardRecord r, const Layout& layout, std::span<const uint8_t> raw, const brdctl::SampleStep& step,
                    size_t stride, uint32_t trim) {
    Delivered d;
    d.phase = kStartPhase;
    d.storage.assign(stride * layout.channels + kGuardWords, kGuard);
    static std::vector<uint32_t> unpacked(brdctl::kMaxChunkWords);
    d.placed = brdctl::deinterleave_chunk(r, raw, layout.pattern, step, d.phase, unpacked);
    d.counts.assign(r.chunk_channel_samples, r.chunk_channel_samples + brdctl::kChannelSlots);
    brdctl::deliver_unpacked(r, unpacked.data(), targets_in(d, r, stride, trim), false);
    return d;
}

Delivered one_pass(BoardRecord r, const Layout& layout, std::span<const uint8_t> raw, const brdctl::SampleStep& step,
                   size_t stride, uint32_t trim, const Kernels& kernels) {
    Delivered d;
    d.phase = kStartPhase;
    d.storage.assign(stride * layout.channels + kGuardWords, kGuard);
    static uint16_t table[65536];
    brdctl::SlotPlan plan;
    EXPECT_TRUE(brdctl::prepare_slot_delivery(r, layout.pattern, step, table, plan));
    plan.kernel = kernels.widest;
    d.placed = brdctl::slot_layout_counts(plan, r, raw.size() / 2, d.phase);
    d.counts.assign(r.chunk_channel_samples, r.chunk_channel_samples + brdctl::kChannelSlots);
    brdctl::ChunkTargets targets = targets_in(d, r, stride, trim);
    targets.past_cache = kernels.past_cache;
    brdctl::slot_deliver(plan, raw, targets);
    return d;
}

class SlotDelivery : public ::testing::TestWithParam<size_t> {};

TEST_P(SlotDelivery, MatchesPlainDeinterleaveForEveryStepSizeAndTrim) {
    const Layout& layout = kLayouts[GetParam()];
    std::mt19937 random(static_cast<unsigned>(GetParam()));
    // A full chunk, one whose rows do not come out even, one of a single
    // 128-row block and some rows more (and part of a row), an odd count of
    // words, and one shorter than a row.
    const size_t L = layout.pattern.size();
    for (size_t words : {size_t{262144}, size_t{4096 + 333}, 128 * L + 5 * L + 3, size_t{3 * 4096 + 1}, L - 1}) {
        std::vector<uint8_t> raw(2 * words);
        for (auto& b : raw) b = static_cast<uint8_t>(random());
        std::vector<Step> steps(std::begin(kSteps), std::end(kSteps));
        steps.insert(steps.end(), std::begin(kFoldedSteps), std::end(kFoldedSteps));
        for (const Step& s : steps) {
            BoardRecord r{};
            r.numberofchannels = layout.channels;
            set_channel_pattern(r, layout.pattern);
            std::copy(layout.slot_indexes.begin(), layout.slot_indexes.end(), r.channel_slot_index);
            r.lsb_msbfirst = s.reverse;
            r.numberofbits = s.reverse ? s.reversed_bits : 16;
            const brdctl::SampleStep step =
                brdctl::session_step(r, s.post());
            const size_t stride = words + 2 * kGuardWords;
            for (uint32_t trim : {0u, 5u}) {
                SCOPED_TRACE(std::string(layout.name) + ", " + s.name + ", " + std::to_string(words) + " words, trim " +
                             std::to_string(trim));
                const Delivered want = reference(r, layout, raw, step, stride, trim);
                for (const Kernels& kernels : kKernels) {
                    const Delivered got = one_pass(r, layout, raw, step, stride, trim, kernels);
                    ASSERT_NO_FATAL_FAILURE(expect_same_delivery(got, want, kernels.name));
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, SlotDelivery, ::testing::Range(size_t{0}, std::size(kLayouts)),
                         [](const auto& info) { return case_name(kLayouts[info.param].name); });

// Layouts whose slots do not fill each channel's rows exactly once (the
// plain path drops or zero-fills there), wide samples and bit-packed
// captures keep the plain path.
TEST(SlotDeliveryChoice, LeavesLayoutsWithGapsOrOverlapsToThePlainPath) {
    static uint16_t table[65536];
    brdctl::SlotPlan plan;
    const brdctl::SampleStep none{};
    const std::vector<int32_t> pattern{1, 1, 2, 2};
    const auto prepared = [&](auto&& change) {
        BoardRecord r{};
        r.numberofchannels = 2;
        r.numberofbits = 16;
        set_channel_pattern(r, pattern);
        change(r);
        return brdctl::prepare_slot_delivery(r, pattern, none, table, plan);
    };
    EXPECT_TRUE(prepared([](BoardRecord&) {}));
    EXPECT_TRUE(prepared([](BoardRecord& r) { std::swap(r.channel_slot_index[0], r.channel_slot_index[1]); }));
    EXPECT_FALSE(prepared([](BoardRecord& r) { r.channel_slot_index[1] = 1; }));   // two slots, one place
    EXPECT_FALSE(prepared([](BoardRecord& r) { r.channel_slot_index[1] = 3; }));   // a place in the next row
    EXPECT_FALSE(prepared([](BoardRecord& r) { r.channel_slot_index[1] = 0; }));   // before the row
    EXPECT_FALSE(prepared([](BoardRecord& r) { r.channel_slot_count[0] = 3; }));   // rows with a gap
    EXPECT_FALSE(prepared([](BoardRecord& r) { r.numberofbits = 18; }));
    EXPECT_FALSE(prepared([](BoardRecord& r) { r.bitpacking = 1; }));
    BoardRecord r{};
    r.numberofchannels = 2;
    EXPECT_FALSE(brdctl::prepare_slot_delivery(r, {}, none, table, plan));
}

}  // namespace
}  // namespace kavrel::test
