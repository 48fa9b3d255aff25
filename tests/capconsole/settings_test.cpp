// The console's built-in lists and PLL table, and its command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "capconsole/builtin_settings.h"
#include "capconsole/options.h"

namespace {

using namespace kavrel::capconsole;

// The built-in lists and the PLL table are checked for size and for values at chosen places, and
// parse_command_line is called directly, without starting the console. Entries are separated by
// newlines, so a list holds one more entry than it has newlines, and a newline at its end would
// count as another entry.
size_t entries(std::string_view list) { return static_cast<size_t>(std::count(list.begin(), list.end(), '\n')) + 1; }

TEST(BuiltinSettings, ListsHoldThirtySixEntriesEach) {
    EXPECT_EQ(entries(kParameterNames), 36u);
    EXPECT_EQ(entries(kParameterValues), 36u);
    // Five neighbouring entries consist of a backslash and a digit. In C++ source they need a
    // doubled backslash; a single one would put control characters into the list.
    EXPECT_NE(std::string_view(kParameterNames).find("\n\\0\n\\1\n\\2\n\\3\n\\4\n"), std::string_view::npos);
}

// Where each run of zeros ends shows whether "four zeros", "eighteen zeros"
// and the rest were expanded to the right lengths.
TEST(BuiltinSettings, PllTableHasItsWordsWhereTheRunsPutThem) {
    // The landmarks reach index 118, so a shorter table must stop the test before it is indexed.
    ASSERT_EQ(kPllWords.size(), 119u);
    const struct {
        size_t index;
        int32_t value;
    } landmarks[] = {{0, 65},    {33, 4446},  {34, 0},     {37, 0},     {38, 384},   {40, 4096},  {48, 0},
                     {49, 2048}, {54, 10458}, {60, 6398},  {64, 20740}, {75, 37214}, {94, 37252}, {113, 2152},
                     {114, 0},   {115, 4204}, {116, 16384}, {118, 31}};
    for (const auto& l : landmarks) EXPECT_EQ(kPllWords[l.index], l.value) << l.index;
    // The total catches a zero gained or lost between two landmarks.
    EXPECT_EQ(std::count(kPllWords.begin(), kPllWords.end(), 0), 76);
}

TEST(CommandLine, ArgumentsGiveTheirAction) {
    struct Case {
        // The arguments without the program's name, which is why an empty list stands for a plain
        // run.
        std::vector<const char*> args;
        Action action;
    } cases[] = {
        {{}, Action::run},
        {{"--virtual", "--virtual-set", "software_trigger_ignored=1", "--virtual-set=x=0x10"}, Action::run},
        {{"--data-dir", "out", "--virtual"}, Action::run},
        {{"--data-dir=out"}, Action::run},
        {{"--help"}, Action::help},
        {{"--virtual", "--version"}, Action::version},
        {{"--frobnicate"}, Action::usage_error},
        {{"run"}, Action::usage_error},
        {{"--data-dir"}, Action::usage_error},
        {{"--data-dir="}, Action::usage_error},
        {{"--virtual", "--virtual-set", "x"}, Action::usage_error},
        {{"--virtual", "--virtual-set", "=1"}, Action::usage_error},
        {{"--virtual", "--virtual-set", "x=1y"}, Action::usage_error},
        {{"--virtual", "--virtual-set", "x="}, Action::usage_error},
        {{"--virtual-set", "x=1"}, Action::usage_error},  // without --virtual
        {{"--virtualx"}, Action::usage_error},
    };
    for (const Case& c : cases) {
        const CommandLine parsed = parse_command_line(c.args);
        std::string shown;
        for (const char* a : c.args) shown += std::string(a) + " ";
        EXPECT_EQ(parsed.action, c.action) << shown;
        // An error text must be present for usage_error and absent for the other actions.
        EXPECT_EQ(parsed.error.empty(), c.action != Action::usage_error) << shown;
    }
}

TEST(CommandLine, ValuesAreKept) {
    // Both spellings of an option are used, with the value as the next argument and after an
    // equals sign. In the second the name ends at the next equals sign, so b=0x10 gives b and 16.
    const std::vector<const char*> args{"--virtual", "--data-dir", "out", "--virtual-set", "a=-3",
                                        "--virtual-set=b=0x10"};
    const CommandLine parsed = parse_command_line(args);
    ASSERT_EQ(parsed.action, Action::run);
    EXPECT_TRUE(parsed.options.virtual_board);
    EXPECT_EQ(parsed.options.data_dir, "out");
    // The settings keep the order of the command line, and the size is asserted before they are
    // indexed.
    ASSERT_EQ(parsed.options.virtual_settings.size(), 2u);
    EXPECT_EQ(parsed.options.virtual_settings[0].name, "a");
    EXPECT_EQ(parsed.options.virtual_settings[0].value, -3);
    EXPECT_EQ(parsed.options.virtual_settings[1].name, "b");
    EXPECT_EQ(parsed.options.virtual_settings[1].value, 16);
}

}  // namespace
