// The DAC format pattern in its list and range forms.
#include "brdctl/dac/format_pattern.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kavrel/brdctl.h"

namespace {

using kavrel::brdctl::FormatPattern;
using kavrel::brdctl::parse_format_pattern;

TEST(FormatPattern, ListAndRangeForms) {
    struct Case {
        std::string text;
        std::vector<int32_t> channels, indexes;
    };
    const std::vector<Case> cases = {
        {"1,2,1,2", {1, 2, 1, 2}, {1, 1, 2, 2}},
        {"1-1,2-1,1-2,2-2", {1, 2, 1, 2}, {1, 1, 2, 2}},
        {"-1,1,-1", {-1, 1, -1}, {1, 1, 2}},        // not every entry has a dash: list form
        {"-1-2", {-1}, {2}},                        // a leading dash is the sign
        {"1,-1,2,-2", {1, -1, 2, -2}, {1, 1, 1, 1}},
        {"1,-1,1,-1,2,-2,2,-2", {1, -1, 1, -1, 2, -2, 2, -2}, {1, 1, 2, 2, 1, 1, 2, 2}},
        {"0,1,0", {0, 1, 0}, {0, 1, 0}},
        {"1-1,2", {1, 2}, {1, 1}},                  // list form reads "1-1" as channel 1
        {"3-,2-5", {3, 2}, {0, 5}},                 // a range entry without its index
        {"-64,65,-65", {-64, 65, -65}, {1, 1, 1}},
        {",,1,,2,", {1, 2}, {1, 1}},
        {"", {}, {}},
    };
    for (const auto& c : cases) {
        FormatPattern p;
        ASSERT_EQ(parse_format_pattern(c.text, p), KAVREL_OK) << c.text;
        EXPECT_EQ(p.channels, c.channels) << c.text;
        EXPECT_EQ(p.indexes, c.indexes) << c.text;
    }
}

TEST(FormatPattern, RefusesWhatTheRecordCannotHold) {
    std::string thousand;
    for (int i = 0; i < 1000; ++i) thousand += "1,";
    FormatPattern p;
    EXPECT_EQ(parse_format_pattern(thousand, p), KAVREL_OK);
    EXPECT_EQ(parse_format_pattern("100,-10000000", p), KAVREL_OK);  // 9 characters, no table behind negatives
    for (const std::string& text :
         {thousand + "1", std::string("1,101"), std::string("101-1"), std::string("1234567890")}) {
        EXPECT_EQ(parse_format_pattern(text, p), KAVREL_BEYOND_LIMITS) << text.substr(0, 12);
        EXPECT_TRUE(p.channels.empty() && p.indexes.empty());
    }
}

}  // namespace
