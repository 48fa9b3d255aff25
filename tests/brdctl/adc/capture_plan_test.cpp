// Sizing a capture and planning its chunks and cycles.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "adc_session.h"
#include "brdctl/adc/capture_plan.h"
#include "support/case_name.h"

namespace kavrel::test {
namespace {

using brdctl::BoardRecord;
using brdctl::CapturePlan;

// Each row of kPlans pairs a session with a sample count, a firmware type and the plan expected
// from them. The parameterised test lets the session function fill a zeroed record, passes it
// through check_plan_inputs, then compares what plan_capture makes of it with the row, field by
// field. The separate tests cover what the table cannot express: requests too large to plan,
// records that check_plan_inputs refuses, and store_plan writing a finished plan back into the
// record.
struct PlanCase {
    const char* name;
    std::function<void(BoardRecord&)> session;
    // Requests are rounded up: 1 sample in the console session becomes 32768 words, and 262144
    // over three channels becomes 3 * 98304 = 294912, the next multiple of 32768 for each channel.
    uint32_t samples;
    // Types 2 and 7 double the size field, and 0x12 counts as type 2, so its 32768 words are
    // expected as 65536.
    uint32_t firmware;
    // Rows fill this by position, so they depend on the member order of CapturePlan. The cycles
    // must add up to the chunks: 101 chunks are 9 cycles of 11 and a last one of 2.
    CapturePlan expected;
};

void plain(BoardRecord& r, int channels, std::vector<int32_t> pattern) {
    r.numberofchannels = channels;
    r.numberofbits = 16;
    set_channel_pattern(r, pattern);
}

void console(BoardRecord& r) { plain(r, 4, {1, 1, 2, 2, 3, 3, 4, 4}); }

// Bit-packed sessions name their channels in the channel pattern too: the
// active channels scale the capture.
void twelve_bit(BoardRecord& r) {
    r.numberofchannels = 4;
    r.numberofbits = 12;
    set_channel_pattern(r, std::vector<int32_t>{1, 2, 3, 4});
    // Four 12-bit fields make a group of 48 bits, or three words, so 262144 samples take 65536
    // groups and 196608 words.
    set_bitpacking(r, std::vector<BitpackField>{{1, 1, 11, 0}, {2, 1, 11, 0}, {3, 1, 11, 0}, {4, 1, 11, 0}});
}

// capture, active entries, chunk, cycles, chunks per cycle, in last cycle, last chunk, size field
const PlanCase kPlans[] = {
    {"console", console, 262144, 0, {262144, 8, 262144, 1, 1, 1, 262144, 262144}},
    {"one sample", console, 1, 0, {32768, 8, 262144, 1, 1, 1, 32768, 32768}},
    {"three slots", [](BoardRecord& r) { plain(r, 3, {1, 2, 3}); }, 262144, 0,
     {294912, 3, 196608, 1, 2, 2, 98304, 294912}},
    {"101 chunks", console, 101 * 262144, 0, {101 * 262144, 8, 262144, 10, 11, 2, 262144, 101 * 262144}},
    {"2000 chunks", console, 2000 * 262144, 0, {2000 * 262144, 8, 262144, 20, 100, 100, 262144, 2000 * 262144}},
    {"half the channels active", [](BoardRecord& r) { plain(r, 4, {1, 1, 2, 2}); }, 262144, 0,
     {131072, 4, 262144, 1, 1, 1, 131072, 131072}},
    {"firmware type 7", console, 262144, 7, {262144, 8, 262144, 1, 1, 1, 262144, 524288}},
    {"firmware type 2 counted from the low bits", console, 1000, 0x12, {32768, 8, 262144, 1, 1, 1, 32768, 65536}},
    {"size field rounded to 512", [](BoardRecord& r) { plain(r, 3, {1, 2}); }, 32768, 0,
     {21845, 2, 262144, 1, 1, 1, 21845, 22016}},
    {"bit-packed 12 bits", twelve_bit, 262144, 0, {196608, 4, 196608, 1, 1, 1, 196608, 196608}},
};

class CapturePlanning : public ::testing::TestWithParam<PlanCase> {};

TEST_P(CapturePlanning, SizesChunksAndCycles) {
    const PlanCase& c = GetParam();
    BoardRecord r{};
    c.session(r);
    ASSERT_EQ(brdctl::check_plan_inputs(r), 0);
    CapturePlan p;
    // Fatal, because comparing the fields of a plan that was not made would bury the real failure.
    ASSERT_EQ(brdctl::plan_capture(r, c.samples, c.firmware, p), 0);
    const CapturePlan& e = c.expected;
    EXPECT_EQ(p.capture_words, e.capture_words);
    EXPECT_EQ(p.active_entries, e.active_entries);
    EXPECT_EQ(p.chunk_words, e.chunk_words);
    EXPECT_EQ(p.cycle_count, e.cycle_count);
    EXPECT_EQ(p.chunks_per_cycle, e.chunks_per_cycle);
    EXPECT_EQ(p.chunks_in_last_cycle, e.chunks_in_last_cycle);
    EXPECT_EQ(p.last_chunk_words, e.last_chunk_words);
    EXPECT_EQ(p.size_field, e.size_field);
}

INSTANTIATE_TEST_SUITE_P(Sessions, CapturePlanning, ::testing::ValuesIn(kPlans),
                         [](const auto& info) { return case_name(info.param.name); });

TEST(CapturePlan, TooLargeGivesTheLargestPerChannelCapture) {
    BoardRecord r{};
    console(r);
    CapturePlan p;
    EXPECT_EQ(static_cast<uint32_t>(brdctl::plan_capture(r, 0xFFFFFFFF, 0, p)), 0x7C080000u);
    plain(r, 4, {1, 0, 2, 0, 3, 0, 4, 0});  // half the slots carry data
    // With half the slots idle, the part below 0x7C000000 halves from 0x80000 to 0x40000.
    EXPECT_EQ(static_cast<uint32_t>(brdctl::plan_capture(r, 0xFFFFFFFF, 0, p)), 0x7C040000u);
    // 2^31 words fit, but doubled for firmware type 7 the size field would not.
    console(r);
    EXPECT_EQ(brdctl::plan_capture(r, 1u << 31, 0, p), 0);
    EXPECT_EQ(static_cast<uint32_t>(brdctl::plan_capture(r, 1u << 31, 7, p)), 0x7C080000u);
}

TEST(CapturePlan, SessionsThatCannotBeSizedAreRefused) {
    BoardRecord r{};
    console(r);
    r.numberofchannels = 0;
    EXPECT_EQ(brdctl::check_plan_inputs(r), KAVREL_BEYOND_LIMITS);
    // Restores the four channels, so that the next refusal comes from the pattern count alone.
    console(r);
    r.channel_pattern_count = 0;
    EXPECT_EQ(brdctl::check_plan_inputs(r), KAVREL_BEYOND_LIMITS);
    r.channel_pattern_count = 1001;
    EXPECT_EQ(brdctl::check_plan_inputs(r), KAVREL_BEYOND_LIMITS);
    twelve_bit(r);
    r.numberofbits = 0;  // samples per group would divide by zero
    EXPECT_EQ(brdctl::check_plan_inputs(r), KAVREL_BEYOND_LIMITS);
    twelve_bit(r);
    // A group holds 48 bits, and 48 / 49 is zero in whole numbers.
    r.numberofbits = 49;  // not one sample per group
    EXPECT_EQ(brdctl::check_plan_inputs(r), KAVREL_BEYOND_LIMITS);
    r.numberofchannels = 1;
    r.numberofbits = 8;
    // With numberofbits at 8 this group does hold one sample, so it is its size in words that gets
    // it refused.
    set_bitpacking(r, std::vector<BitpackField>{{1, 1, 7, 0}});  // less than a word per group
    EXPECT_EQ(brdctl::check_plan_inputs(r), KAVREL_BEYOND_LIMITS);
}

TEST(CapturePlan, StoringResetsTheCycleAndKeepsBitPackedSizes) {
    BoardRecord r{};
    twelve_bit(r);
    // Starts away from zero so that the reset by store_plan shows.
    r.cycle_index = 5;
    CapturePlan p;
    ASSERT_EQ(brdctl::plan_capture(r, 262144, 0, p), 0);
    brdctl::store_plan(r, p);
    EXPECT_EQ(r.cycle_index, 0u);
    EXPECT_EQ(r.bitpack_chunk_words, 196608u);
    EXPECT_EQ(r.bitpack_last_chunk_words, 196608u);
    EXPECT_EQ(r.legacy_cycle_count, 1);  // the chunks of the last cycle
    EXPECT_EQ(r.capture_words, 196608u);
}

}  // namespace
}  // namespace kavrel::test
