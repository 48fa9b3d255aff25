// Lane mappings, bit-packing patterns, register lists, the field extraction
// under them, and the ADC channel pattern.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "brdctl/adc/channel_pattern.h"
#include "brdctl/session/structured_values.h"
#include "kavrel/brdctl.h"
#include "support/parameter_lists.h"

namespace {

using namespace kavrel::brdctl;
using kavrel::test::repeated;

// Runs `body` and returns what it wrote to standard output.
template <class F>
std::string echoed(F&& body) {
    ::testing::internal::CaptureStdout();
    // GoogleTest allows one stdout capture at a time, so a body must not call echoed itself. An
    // ASSERT that fails in the body returns from the body alone, so the capture is still ended
    // below.
    body();
    // Pushes out what stdio still buffers, so that it counts towards this capture and not a later
    // one.
    std::fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
}

TEST(FieldBetween, TakesTheFirstNonEmptyItemAfterTheMarkerAndEchoesIt) {
    struct Case {
        std::string text, start;
        char end;
        std::string field;
    };
    // For "[::5]" the text after the start marker is "::5]". Both leading colons are skipped, and
    // as no further colon follows, the field is the rest, "5]". A missing start marker gives "0",
    // but a marker with nothing after it gives an empty field.
    const std::vector<Case> cases = {
        {"C2S1[11:0]", "C", 'S', "2"},
        {"C2S1[11:0]", "S", '[', "1"},
        {"C2S1[11:0]", "[", ':', "11"},
        {"C2S1[11:0]", ":", ']', "0"},
        {"C2S1[11:0]", "X", ']', "0"},     // no start marker
        {"c2s1[11:0]", "C", 'S', "0"},     // markers are case-sensitive
        {"C1S0[15", "[", ':', "15"},       // no end marker: the rest
        {"[::5]", "[", ':', "5]"},         // end markers right after the start are skipped
        {"x[", "[", ':', ""},              // nothing after the marker
        {"a=>b;c", "=>", ';', "b"},        // a longer start marker
        {"S1S2[", "S", '[', "1S2"},        // the first occurrence counts
    };
    std::string expected_echo;
    const std::string echo = echoed([&] {
        for (const auto& c : cases) {
            EXPECT_EQ(field_between(c.text, c.start, c.end), c.field) << c.text << " " << c.start;
            // The newline comes before the field, not after it, so the empty field of "x[" still
            // adds a bare newline.
            expected_echo += "\n" + c.field;
        }
    });
    // GoogleTest reports failures on stdout, so a field mismatch in the loop above also lands in
    // the captured text and makes this comparison fail too.
    EXPECT_EQ(echo, expected_echo);
}

// The text is cut at both colons and commas, and the pieces are taken in turn as label and value.
// A label gives the digit at its fifth character, or 0 if there is none; a value is read with
// automatic base, so 0x10 is 16, 010 is 8 and 08 stops at 0.
TEST(LaneMapping, PairsLabelDigitsWithValues) {
    struct Case {
        std::string text;
        std::vector<uint32_t> lanes, values;
    };
    const std::vector<Case> cases = {
        {"lane0:0,lane1:1,lane2:2,lane3:3", {0, 1, 2, 3}, {0, 1, 2, 3}},
        {"lane3:0,lane2:1", {3, 2}, {0, 1}},
        {"lane12:5", {1}, {5}},               // only the fifth character counts
        {"lane0:0x10,lane1:010,lane2:08", {0, 1, 2}, {16, 8, 0}},
        {"lane0:1,lane1", {0, 1}, {1}},       // a trailing label is kept, no pair
        {"ln:3,lanex:4", {0, 0}, {3, 4}},     // no digit at the fifth place
        {"::lane3,,:7,", {3}, {7}},           // separators run together
        {"lane5,lane6", {5}, {0}},            // only positions count, not names
        {"", {}, {}},
    };
    for (const auto& c : cases) {
        LaneMapping m;
        ASSERT_EQ(parse_lane_mapping(c.text, m), KAVREL_OK) << c.text;
        EXPECT_EQ(m.lanes, c.lanes) << c.text;
        EXPECT_EQ(m.values, c.values) << c.text;
    }
}

TEST(LaneMapping, HoldsAHundredPairs) {
    LaneMapping m;
    EXPECT_EQ(parse_lane_mapping(repeated("lane1:2", 100), m), KAVREL_OK);
    EXPECT_EQ(m.values.size(), 100u);
    // The limit counts labels as well as pairs: a lone 101st label without a value is already
    // refused.
    EXPECT_EQ(parse_lane_mapping(repeated("lane1:2", 100) + ",lane1", m), KAVREL_BEYOND_LIMITS);
    // The first call left 100 pairs in m, so empty vectors show that a refusal clears earlier
    // results.
    EXPECT_TRUE(m.lanes.empty() && m.values.empty());
    EXPECT_EQ(parse_lane_mapping(repeated("lane1:2", 101), m), KAVREL_BEYOND_LIMITS);
}

TEST(BitpackingPattern, ReadsEveryEntryAsWritten) {
    struct Case {
        std::string text;
        std::vector<BitpackEntry> entries;
    };
    // An entry holds the numbers after C, S, the bracket and the colon, in that order:
    // "C1S1[15:4]" becomes {1, 1, 15, 4}. Each is looked up on its own, so in "c1s1[15:0]" the
    // first two fall back to 0 while 15 and 0 are still found.
    const std::vector<Case> cases = {
        {"C2S1[11:0]", {{2, 1, 11, 0}}},
        {"C0S0[4:0]", {{0, 0, 4, 0}}},
        {"C1S1[15:4],C1S1[3:0]", {{1, 1, 15, 4}, {1, 1, 3, 0}}},
        {"C1S0[15:0],C1S1[15:4],C0S0[4:0]", {{1, 0, 15, 0}, {1, 1, 15, 4}, {0, 0, 4, 0}}},
        {",,C3S2[7:0],,", {{3, 2, 7, 0}}},
        {"c1s1[15:0]", {{0, 0, 15, 0}}},      // small letters are no markers
        {"C1S0", {{1, 0, 0, 0}}},             // missing markers give 0
        {"C1S2[20:17]", {{1, 2, 20, 17}}},    // wide bit numbers are recorded as written
        {"", {}},
    };
    for (const auto& c : cases) {
        std::vector<BitpackEntry> entries;
        // The echo is captured here just to keep it out of the test's output; the returned text is
        // dropped.
        echoed([&] { ASSERT_EQ(parse_bitpacking_pattern(c.text, entries), KAVREL_OK) << c.text; });
        EXPECT_EQ(entries, c.entries) << c.text;
    }
}

TEST(BitpackingPattern, EchoesFourFieldsPerEntry) {
    std::vector<BitpackEntry> entries;
    // "C0S0[4" has neither colon nor closing bracket: the high bit takes the rest of the text,
    // "4", and the low bit, whose start marker is missing, is echoed as "0".
    EXPECT_EQ(echoed([&] { parse_bitpacking_pattern("C2S1[11:0],C0S0[4", entries); }), "\n2\n1\n11\n0\n0\n0\n4\n0");
}

TEST(BitpackingPattern, RefusesMoreThanItsTablesHold) {
    std::vector<BitpackEntry> entries;
    echoed([&] { EXPECT_EQ(parse_bitpacking_pattern(repeated("C1S1[15:0]", 500), entries), KAVREL_OK); });
    EXPECT_EQ(entries.size(), 500u);

    // Ten characters of pattern and 89 of filler make 99, the longest item accepted; one more x is
    // refused.
    const std::string item99 = "C1S1[15:0]" + std::string(89, 'x');
    echoed([&] { EXPECT_EQ(parse_bitpacking_pattern(item99, entries), KAVREL_OK); });
    // A refused pattern echoes nothing and yields no entry.
    for (const std::string& text : {repeated("C1S1[15:0]", 501), item99 + "x", "C1S0[1:0]," + item99 + "x"}) {
        // The third text begins with a valid entry, so its empty echo shows that the whole pattern
        // is checked before the first field is printed.
        EXPECT_EQ(echoed([&] { EXPECT_EQ(parse_bitpacking_pattern(text, entries), KAVREL_BEYOND_LIMITS); }), "");
        EXPECT_TRUE(entries.empty());
    }
}

// Numbers are grouped by position in threes, whichever separator stands between them, and runs of
// separators count as one. "::010:0x10::,9:" thus gives 8, 16 and 9, and "1:2:3:4:5" drops the 4
// and 5.
TEST(RegisterList, TakesCompleteTriples) {
    struct Case {
        std::string text;
        std::vector<RegisterTriple> triples;
    };
    const std::vector<Case> cases = {
        {"0x420004:0x8:4,0x20000:4:4", {{0x420004, 8, 4}, {0x20000, 4, 4}}},
        {"0x44000:1", {}},                             // incomplete: ignored
        {"1:2:3:4:5", {{1, 2, 3}}},
        {"1,2,3", {{1, 2, 3}}},                        // either separator
        {"::010:0x10::,9:", {{8, 16, 9}}},
        {"-", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        std::vector<RegisterTriple> triples;
        ASSERT_EQ(parse_register_list(c.text, triples), KAVREL_OK) << c.text;
        EXPECT_EQ(triples, c.triples) << c.text;
    }
}

TEST(RegisterList, HoldsThirtyTriples) {
    std::vector<RegisterTriple> triples;
    // The two numbers left over after the 30th triple do not count against the limit, unlike the
    // lone label of a lane mapping.
    EXPECT_EQ(parse_register_list(repeated("1:2:3", 30) + ",4:5", triples), KAVREL_OK);
    EXPECT_EQ(triples.size(), 30u);
    EXPECT_EQ(parse_register_list(repeated("1:2:3", 31), triples), KAVREL_BEYOND_LIMITS);
    EXPECT_TRUE(triples.empty());
}

TEST(ChannelPattern, PlainAndDashForms) {
    struct Case {
        std::string text;
        std::vector<int32_t> channels, slots;
        int32_t uneven;
    };
    // In the plain form a slot is the running count of its channel: "1,2,1,2,3" gives 1, 1, 2, 2,
    // 1. Channel 0 keeps slot 0 and is not counted. In the dash form the slot is the number after
    // the channel, or 0 if there is none.
    const std::vector<Case> cases = {
        {"1,1,2,2,3,3,4,4", {1, 1, 2, 2, 3, 3, 4, 4}, {1, 2, 1, 2, 1, 2, 1, 2}, 0},
        {"1,2,1,2,3", {1, 2, 1, 2, 3}, {1, 1, 2, 2, 1}, 1},
        {"1-1,1-2,2-1,2-2", {1, 1, 2, 2}, {1, 2, 1, 2}, 0},
        {"0,1,0,2", {0, 1, 0, 2}, {0, 1, 0, 1}, 0},
        {"1-3,2", {1, 2}, {3, 0}, 0},          // dash form without a second number
        {"2,2", {2, 2}, {1, 2}, 1},            // channel 1 never occurs
        {"3,1,2", {3, 1, 2}, {1, 1, 1}, 0},
        {"-5,1,-5", {5, 1, 5}, {0, 0, 0}, 1},  // any dash selects the dash form
        {",1,,2,", {1, 2}, {1, 1}, 0},
        {"100", {100}, {1}, 1},
        {"", {}, {}, 0},
    };
    for (const auto& c : cases) {
        ChannelPattern p;
        ASSERT_EQ(parse_channel_pattern(c.text, p), KAVREL_OK) << c.text;
        EXPECT_EQ(p.channels, c.channels) << c.text;
        EXPECT_EQ(p.slot_indexes, c.slots) << c.text;
        // The check looks at channels alone, so "1-3,2" counts as even although its slots are 3
        // and 0.
        EXPECT_EQ(check_channel_repetition(p.channels), c.uneven) << c.text;
    }
}

TEST(ChannelPattern, RefusesWhatTheRecordCannotHold) {
    ChannelPattern p;
    EXPECT_EQ(parse_channel_pattern(repeated("1", 1000), p), KAVREL_OK);
    EXPECT_EQ(p.channels.size(), 1000u);
    // The list length ends at 1000 and the channel number at 100; the last text shows that the
    // dash form has the same channel limit.
    for (const std::string& text : {repeated("1", 1001), std::string("1,101"), std::string("1-1,101-1")}) {
        // Cut to 20 characters, as the first text lists 1001 channels.
        EXPECT_EQ(parse_channel_pattern(text, p), KAVREL_BEYOND_LIMITS) << text.substr(0, 20);
        EXPECT_TRUE(p.channels.empty() && p.slot_indexes.empty());
    }
}

TEST(ChannelRepetition, ComparesTheCountsOfOneToTheLargestChannel) {
    struct Case {
        std::vector<int32_t> channels;
        int32_t uneven;
    };
    // Every channel from 1 to the largest must occur equally often. {1, 3} is uneven because 2
    // occurs zero times, and {1, 2, 3, 3} because the counts are 1, 1 and 2. Zero and negative
    // channels are left out, so {0, 0} has nothing to compare.
    const std::vector<Case> cases = {
        {{}, 0}, {{0, 0}, 0}, {{-1, -1, 1}, 0}, {{1}, 0}, {{2}, 1}, {{1, 1, 2}, 1},
        {{1, 2, 2, 1}, 0}, {{1, 3}, 1}, {{1, 2, 3, 3}, 1}, {{4, 3, 2, 1, 1, 2, 3, 4}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(check_channel_repetition(c.channels), c.uneven) << ::testing::PrintToString(c.channels);
}

}  // namespace
