// Cutting and normalising the host's name and value lists, and blank removal.
#include "brdctl/session/parameter_lists.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "brdctl/core/remove_blanks.h"
#include "support/case_name.h"
#include "kavrel/brdctl.h"

namespace {

using kavrel::brdctl::ListLimits;
using kavrel::brdctl::ParameterPair;
using kavrel::brdctl::parse_parameter_lists;
using kavrel::brdctl::remove_blanks;

constexpr ListLimits kLimits{999, 999};

struct Parsed {
    int32_t status;
    std::vector<std::pair<std::string, std::string>> pairs;
};

Parsed parse(std::string names, std::string values, const ListLimits& limits = kLimits) {
    std::vector<ParameterPair> pairs;
    Parsed out{parse_parameter_lists(names.data(), values.data(), limits, pairs), {}};
    for (const auto& p : pairs) out.pairs.emplace_back(p.key, p.value);
    return out;
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

struct ListCase {
    const char* what;
    std::string names;
    std::string values;
    Pairs expected;
};

class Lists : public ::testing::TestWithParam<ListCase> {};

TEST_P(Lists, GiveNormalisedPairsInOrder) {
    const auto& c = GetParam();
    const Parsed p = parse(c.names, c.values);
    EXPECT_EQ(p.status, KAVREL_OK);
    EXPECT_EQ(p.pairs, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Lists,
    ::testing::Values(
        ListCase{"caption", "Number of channels", "4", {{"numberofchannels", "4"}}},
        ListCase{"underscore kept", "JESD IP Core_NTotal", "16", {{"jesdipcore_ntotal", "16"}}},
        ListCase{"capitals", "Is Capture Trigger SMA", "0", {{"iscapturetriggersma", "0"}}},
        ListCase{"slashes kept", "LSB/MSB First\nEven/Odd Bits At Posedge", "1\n0",
                 {{"lsb/msbfirst", "1"}, {"even/oddbitsatposedge", "0"}}},
        ListCase{"value case kept", "Trigger", "Trigger Option", {{"trigger", "TriggerOption"}}},
        ListCase{"value punctuation kept", "X", "0.611G to 1.5G:RX:RX_PMA_x5", {{"x", "0.611Gto1.5G:RX:RX_PMA_x5"}}},
        ListCase{"tab is no blank", "A\tB", "1 2", {{"a\tb", "12"}}},
        ListCase{"trailing line feed", "A\nB\n", "1\n2", {{"a", "1"}, {"b", "2"}}},
        ListCase{"blank lines", "A\n\n\nB", "\n1\n\n2\n\n", {{"a", "1"}, {"b", "2"}}},
        ListCase{"carriage return stays", "A\r\nB\r", "1\r\n2\r", {{"a\r", "1\r"}, {"b\r", "2\r"}}},
        ListCase{"blank-only entry is an entry", "A\n   ", "1\n2", {{"a", "1"}, {"", "2"}}},
        ListCase{"empty lists", "", "", {}},
        ListCase{"line feeds only", "\n\n", "\n", {}}),
    [](const auto& info) { return kavrel::test::case_name(info.param.what); });

TEST(ParameterLists, CutAndNormaliseTheCallersTextsInPlace) {
    char names[] = "Number of channels\nJESD IP Core_L";
    char values[] = "  4\n0x 10";
    std::vector<ParameterPair> pairs;
    ASSERT_EQ(parse_parameter_lists(names, values, kLimits, pairs), KAVREL_OK);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].key.data(), names);
    EXPECT_STREQ(names, "numberofchannels");
    EXPECT_STREQ(pairs[1].key.data(), "jesdipcore_l");
    EXPECT_STREQ(values, "4");
    EXPECT_STREQ(pairs[1].value.data(), "0x10");
}

TEST(ParameterLists, UnequalCountsFailAndLeaveTheTextsAlone) {
    for (const auto& [names, values] : std::vector<std::pair<std::string, std::string>>{
             {"A\nB", "1\n2\n3"}, {"", "1"}, {"A", ""}, {"A\nB", "1"}}) {
        std::string n = names, v = values;
        std::vector<ParameterPair> pairs;
        EXPECT_EQ(parse_parameter_lists(n.data(), v.data(), kLimits, pairs), KAVREL_LIST_MISMATCH) << names;
        EXPECT_EQ(n, names);
        EXPECT_EQ(v, values);
        EXPECT_TRUE(pairs.empty());
    }
}

TEST(ParameterLists, BeyondTheSideLimitsFailAndLeaveTheTextsAlone) {
    const ListLimits small{3, 5};
    struct Case {
        std::string names, values;
        int32_t status;
    };
    const std::vector<Case> cases = {
        {"A\nB\nC", "1\n2\n3", KAVREL_OK},
        {"A\nB\nC\nD", "1\n2\n3\n4", KAVREL_BEYOND_LIMITS},  // one entry too many
        {"A\nB\nC\nD", "1\n2", KAVREL_BEYOND_LIMITS},        // limits come before pairing
        {"ABCDE", "1 2 3 4 5", KAVREL_OK},                   // length counts without blanks
        {"ABCDEF", "1", KAVREL_BEYOND_LIMITS},
        {"A", "123456", KAVREL_BEYOND_LIMITS},
    };
    for (const auto& c : cases) {
        std::string n = c.names, v = c.values;
        std::vector<ParameterPair> pairs;
        EXPECT_EQ(parse_parameter_lists(n.data(), v.data(), small, pairs), c.status) << c.names << " / " << c.values;
        if (c.status != KAVREL_OK) {
            EXPECT_EQ(n, c.names);
            EXPECT_EQ(v, c.values);
        }
    }
}

TEST(RemoveBlanks, KeepsEverythingButBlanks) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"RE10 RARa", "RE10RARa"}, {"  lead and trail  ", "leadandtrail"}, {"   ", ""}, {"", ""}, {"a\tb\r", "a\tb\r"}};
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(remove_blanks(in), out) << in;
        std::string buffer = in;
        const std::size_t n = remove_blanks(buffer, buffer.data());
        EXPECT_EQ(buffer.substr(0, n), out) << "in place: " << in;
    }
}

}  // namespace
