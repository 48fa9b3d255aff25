// The fast delivery against the plain unpacking it replaces: same counts,
// same samples, nothing written beyond each channel's share, with the vector
// kernels and with the portable loops.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "adc_session.h"
#include "brdctl/adc/adc_state.h"
#include "brdctl/adc/delivery.h"
#include "brdctl/adc/unpack.h"
#include "delivered.h"
#include "delivery_cases.h"
#include "support/case_name.h"

namespace kavrel::test {
namespace {

using brdctl::BoardRecord;

// Delivers the same random bytes in two ways, once by unpacking them into 32-bit samples and
// copying those to the channels, once through a fast plan, and requires identical results.
// apply_layout turns a row into a session record, session_step adds reversal and post-processing,
// and reference and fast each work on their own copy of that record and return a Delivered to
// compare. In both, the samples per channel have to be counted before targets_in can size the
// targets. The guard words are compared too, so a stray write shows up as a difference. The last
// test lists layouts that prepare_fast_delivery must turn down.
struct Layout {
    const char* name;
    int channels;
    // One entry per slot, naming its channel from 1; a 0 marks a slot that belongs to no channel.
    std::vector<int32_t> pattern;          // plain capture
    std::vector<BitpackField> fields;      // bit-packed capture when not empty
};

// A row's index is both the test parameter and the random seed, so inserting a row in the middle
// changes the data that later rows run with.
const Layout kLayouts[] = {
    {"console", 4, {1, 1, 2, 2, 3, 3, 4, 4}, {}},
    {"two channels", 2, {1, 2}, {}},
    {"channel 0 slots", 2, {1, 0, 2, 0}, {}},
    {"one channel", 1, {1, 1, 1, 1}, {}},
    {"eight channels", 8, {1, 2, 3, 4, 5, 6, 7, 8}, {}},
    {"sixteen runs", 16, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, {}},
    {"runs of four", 2, {2, 2, 2, 2, 1, 1, 1, 1}, {}},
    {"three channels", 3, {1, 2, 3}, {}},
    {"channel beyond the session", 2, {1, 1, 3, 3}, {}},
    {"12-bit, four channels", 4, {}, {{1, 1, 11, 0}, {2, 1, 11, 0}, {3, 1, 11, 0}, {4, 1, 11, 0}}},
    {"12-bit, two per channel", 2, {}, {{1, 1, 11, 0}, {1, 2, 11, 0}, {2, 1, 11, 0}, {2, 2, 11, 0}}},
    {"14-bit at bit 2", 2, {}, {{1, 1, 15, 2}, {2, 1, 15, 2}}},
    {"10-bit, three channels", 3, {}, {{1, 1, 9, 0}, {2, 1, 9, 0}, {3, 1, 9, 0}}},
    {"20-bit fields", 2, {}, {{1, 1, 19, 0}, {2, 1, 19, 0}}},
    {"8-bit, one channel", 1, {}, {{1, 1, 7, 0}, {1, 2, 7, 0}}},
    {"8-bit, eight channels", 8, {}, {{1, 1, 7, 0}, {2, 1, 7, 0}, {3, 1, 7, 0}, {4, 1, 7, 0},
                                      {5, 1, 7, 0}, {6, 1, 7, 0}, {7, 1, 7, 0}, {8, 1, 7, 0}}},
    {"16-bit fields, two channels", 2, {}, {{1, 1, 15, 0}, {2, 1, 15, 0}}},
};

void apply_layout(BoardRecord& r, const Layout& layout) {
    r.numberofchannels = layout.channels;
    r.numberofbits = 16;
    if (layout.fields.empty()) {
        // Lets a record that held a bit-packed layout before be reused for a plain one.
        r.bitpacking = 0;
        set_channel_pattern(r, layout.pattern);
    } else {
        set_bitpacking(r, layout.fields);
    }
}

// Channel c's target starts at c * stride + guard; `trim` samples fewer than
// the block go to it.
brdctl::ChunkTargets targets_in(Delivered& d, const BoardRecord& r, size_t stride, uint32_t trim) {
    brdctl::ChunkTargets t;
    for (int c = 0; c < r.numberofchannels; ++c) {
        t.channel[c] = d.storage.data() + c * stride + kGuardWords;
        // These counts come from the unpacking or from fast_layout_counts, so one of them must
        // have run on this record first.
        const uint32_t n = r.chunk_channel_samples[c];
        // The counts are unsigned: without the test, 3 samples less a trim of 7 would wrap round
        // to a huge count.
        t.count[c] = n > trim ? n - trim : 0;
    }
    return t;
}

Delivered reference(BoardRecord r, const Layout& layout, std::span<const uint8_t> raw, const brdctl::SampleStep& step,
                    size_t stride, uint32_t trim) {
    Delivered d;
    // The last channel's stride ends at stride * channels; the extra words guard it further, as
    // the next channel's leading guard does for the others.
    d.storage.assign(stride * layout.channels + kGuardWords, kGuard);
    std::vector<uint32_t> unpacked(brdctl::kMaxChunkWords * 4);
    // Only the plain capture is given the phase. After a bit-packed chunk it is still 0, and the
    // fast path has to leave 0 as well.
    d.placed = layout.fields.empty()
                   ? brdctl::deinterleave_chunk(r, raw, layout.pattern, step, d.phase, unpacked)
                   : brdctl::unpack_bitpacked_chunk(r, raw, step, unpacked);
    // Takes 100 entries rather than the session's channels, so a count left for a channel beyond
    // the session is compared too.
    d.counts.assign(r.chunk_channel_samples, r.chunk_channel_samples + 100);
    brdctl::deliver_unpacked(r, unpacked.data(), targets_in(d, r, stride, trim), false);
    return d;
}

Delivered fast(BoardRecord r, const Layout& layout, std::span<const uint8_t> raw, const brdctl::SampleStep& step,
               size_t stride, uint32_t trim, bool vector) {
    Delivered d;
    d.storage.assign(stride * layout.channels + kGuardWords, kGuard);
    // Static to keep a table over 16-bit values off the stack.
    static uint16_t table[brdctl::kStepTableSize];
    brdctl::FastPlan plan;
    // Not an ASSERT, which gtest allows only in functions that return void.
    EXPECT_TRUE(brdctl::prepare_fast_delivery(r, layout.pattern, step, table, plan));
    // Has to follow prepare_fast_delivery, which fills in the plan, so that the caller's choice of
    // kernels stands.
    plan.vector = vector;
    d.placed = brdctl::fast_layout_counts(plan, r, raw.size() / 2, d.phase);
    d.counts.assign(r.chunk_channel_samples, r.chunk_channel_samples + 100);
    brdctl::fast_deliver(plan, raw, targets_in(d, r, stride, trim));
    return d;
}

class FastDelivery : public ::testing::TestWithParam<size_t> {};

TEST_P(FastDelivery, MatchesPlainUnpackingForEveryLayoutAndStep) {
    const Layout& layout = kLayouts[GetParam()];
    std::mt19937 random(static_cast<unsigned>(GetParam()));
    // A full chunk, and a short one whose rows or groups do not come out even.
    for (size_t words : {size_t{262144}, size_t{4096 + 333}}) {
        std::vector<uint8_t> raw(2 * words);
        for (auto& b : raw) b = static_cast<uint8_t>(random());
        for (const Step& s : kSteps) {
            BoardRecord r{};
            apply_layout(r, layout);
            r.lsb_msbfirst = s.reverse;
            r.numberofbits = s.reverse ? s.reversed_bits : 16;
            const brdctl::SampleStep step =
                brdctl::session_step(r, s.post());
            uint32_t a = 0, x = 0;
            if (!layout.fields.empty() && layout.fields[0].msb > 15 && !brdctl::fold_bitwise(step, a, x)) {
                // A table over 16-bit values cannot take wider fields.
                static uint16_t table[brdctl::kStepTableSize];
                brdctl::FastPlan plan;
                EXPECT_FALSE(brdctl::prepare_fast_delivery(r, layout.pattern, step, table, plan)) << s.name;
                continue;
            }
            const size_t stride = words * 4 + 2 * kGuardWords;
            for (uint32_t trim : {0u, 7u}) {
                SCOPED_TRACE(std::string(layout.name) + ", " + s.name + ", " + std::to_string(words) + " words, trim " +
                             std::to_string(trim));
                const Delivered want = reference(r, layout, raw, step, stride, trim);
                for (bool vector : {true, false}) {
                    const Delivered got = fast(r, layout, raw, step, stride, trim, vector);
                    ASSERT_NO_FATAL_FAILURE(expect_same_delivery(got, want, vector ? "vector" : "portable"));
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, FastDelivery, ::testing::Range(size_t{0}, std::size(kLayouts)),
                         [](const auto& info) { return case_name(kLayouts[info.param].name); });

// One record serves every case, so each begins with apply_layout, which also puts numberofbits
// back to 16 after the 18-bit case.
TEST(FastDeliveryChoice, LeavesIrregularLayoutsAndWideSamplesToThePlainPath) {
    static uint16_t table[brdctl::kStepTableSize];
    brdctl::FastPlan plan;
    const brdctl::SampleStep none{};
    BoardRecord r{};
    apply_layout(r, {"", 2, {1, 2, 1, 2}, {}});  // channel 1 in two runs
    EXPECT_FALSE(brdctl::prepare_fast_delivery(r, std::vector<int32_t>{1, 2, 1, 2}, none, table, plan));
    apply_layout(r, {"", 2, {1, 1, 2, 2}, {}});
    r.channel_slot_index[0] = 2;  // samples of a run out of order
    r.channel_slot_index[1] = 1;
    EXPECT_FALSE(brdctl::prepare_fast_delivery(r, std::vector<int32_t>{1, 1, 2, 2}, none, table, plan));
    apply_layout(r, {"", 2, {1, 1, 2, 2}, {}});
    // The channel targets are 16-bit words and cannot hold 18-bit samples.
    r.numberofbits = 18;
    EXPECT_FALSE(brdctl::prepare_fast_delivery(r, std::vector<int32_t>{1, 1, 2, 2}, none, table, plan));
    apply_layout(r, {"", 1, {}, {{1, 1, 11, 0}, {0, 0, 4, 0}}});  // filler bits
    EXPECT_FALSE(brdctl::prepare_fast_delivery(r, {}, none, table, plan));
    // Bits 15 to 4 and bits 3 to 0 both belong to sample 1 of channel 1.
    apply_layout(r, {"", 1, {}, {{1, 1, 15, 4}, {1, 1, 3, 0}}});  // one sample from two fields
    EXPECT_FALSE(brdctl::prepare_fast_delivery(r, {}, none, table, plan));
}

}  // namespace
}  // namespace kavrel::test
