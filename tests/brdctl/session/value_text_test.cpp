// The decimal and automatic-base readings of value texts.
#include "brdctl/session/value_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using kavrel::brdctl::automatic_base_number;
using kavrel::brdctl::decimal_number;

struct Case {
    std::string text;
    int32_t decimal;
    uint32_t automatic;
};

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr uint32_t kAll = std::numeric_limits<uint32_t>::max();

TEST(NumberConversion, BothSyntaxes) {
    const std::vector<Case> cases = {
        {"10", 10, 10},
        {"0x10", 0, 16},
        {"0X1f", 0, 31},
        {"010", 10, 8},
        {"08", 8, 0},             // octal stops at the 8
        {"0", 0, 0},
        {"0x", 0, 0},             // a prefix without digits is the 0 before it
        {"0xg", 0, 0},
        {"", 0, 0},
        {"abc", 0, 0},
        {"5\r", 5, 5},            // a carriage return ends the number
        {"4abc", 4, 4},
        {"  42", 42, 42},
        {"\t7", 7, 7},
        {"+7", 7, 7},
        {"-1", -1, kAll},         // negation modulo 2^32
        {"-0x10", 0, 0xFFFFFFF0u},
        {"- 1", 0, 0},            // the sign belongs to the digits
        {"2147483647", kMax, 2147483647u},
        {"2147483648", kMax, 2147483648u},
        {"-2147483648", kMin, 2147483648u},
        {"-2147483649", kMin, 2147483647u},
        {"4294967295", kMax, kAll},
        {"4294967296", kMax, kAll},  // beyond 32 bits
        {"-4294967296", kMin, kAll},
        {"99999999999999999999999", kMax, kAll},
        {"0xFFFFFFFF", 0, kAll},
        {"0x100000000", 0, kAll},
        {"037777777777", kMax, kAll},
        {"0.611G to 1.5G:0x081010", 0, 0},
        {"1.5", 1, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decimal_number(c.text), c.decimal) << '"' << c.text << '"';
        EXPECT_EQ(automatic_base_number(c.text), c.automatic) << '"' << c.text << '"';
    }
}

}  // namespace
