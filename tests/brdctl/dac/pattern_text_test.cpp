// The pattern text reader against the plain line-at-a-time model, with each
// vector kernel the CPU has and with the portable ones: random files of usual and
// awkward lines, runs of lines of just the values wanted broken now and
// then, delimiter sets that change which characters count, block sizes
// that cross the reader's refills, and lines far longer than a read.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "brdctl/dac/pattern_text.h"
#include "common/file_handle.h"
#include "support/pattern_text_model.h"

namespace kavrel::test {
namespace {

using brdctl::PatternTextReader;
using brdctl::TextKernel;

std::vector<int32_t> model(const std::string& text, const std::string& delimiters, uint32_t a) {
    const FileHandle file(fmemopen(const_cast<char*>(text.data()), text.size(), "rb"));
    return line_at_a_time(file.get(), delimiters, a);
}

std::vector<int32_t> read_all(const std::string& text, const std::string& delimiters, uint32_t a,
                              TextKernel ceiling, size_t block_lines) {
    const FileHandle file(fmemopen(const_cast<char*>(text.data()), text.size(), "rb"));
    PatternTextReader reader(file.get(), delimiters, a, ceiling);
    std::vector<int32_t> out, block(block_lines * a);
    for (size_t n; (n = reader.read(block.data(), block_lines)) > 0;)
        out.insert(out.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n * a));
    EXPECT_FALSE(reader.failed());
    return out;
}

void expect_same_as_model(const std::string& text, const std::string& delimiters, uint32_t a) {
    const std::vector<int32_t> want = model(text, delimiters, a);
    // Each kernel the CPU has: AVX-512 (with the vector window scan where
    // the CPU has VBMI2), AVX2, and the portable loops.
    const std::pair<TextKernel, const char*> kernels[] = {
        {TextKernel::kAvx512, "AVX-512"}, {TextKernel::kAvx2, "AVX2"}, {TextKernel::kPortable, "portable"}};
    for (const auto& [ceiling, name] : kernels)
        for (size_t block : {size_t{7}, size_t{100000}}) {
            const std::vector<int32_t> got = read_all(text, delimiters, a, ceiling, block);
            ASSERT_EQ(got.size(), want.size()) << name << " kernels, blocks of " << block;
            ASSERT_TRUE(got == want) << name << " kernels, blocks of " << block;
        }
}

// One line of a random kind: mostly usual numbers, often something awkward.
std::string random_line(std::mt19937& rng) {
    std::uniform_int_distribution<int> kind(0, 15), value(-40000, 40000), count(0, 12), any(0, 255);
    const char* const seps[] = {" ", ",", "\t", "  ", ", ", ";"};
    std::string line;
    const int k = kind(rng);
    const int n = count(rng);
    for (int i = 0; i < n; ++i) {
        if (i) line += seps[rng() % (k < 8 ? 1 : 6)];
        switch (k) {
        case 8: line.append("+").append(std::to_string(rng() % 1000)); break;           // plus signs
        case 9: line.append(std::to_string(rng())).append(std::to_string(rng())); break;  // beyond 8 digits
        case 10: line.append(std::to_string(value(rng))).append(".5e3"); break;           // a fractional part
        case 11: line.append(1, static_cast<char>(any(rng))).append(std::to_string(value(rng))); break;
        case 12: line.append(" -").append(std::to_string(value(rng))).append("-7"); break;  // blanks, signs mid-item
        case 13: line.append(1 + rng() % 90, '1'); break;                                  // long items, long lines
        default: line.append(std::to_string(value(rng))); break;
        }
    }
    if (k == 14) line += '\r';
    if (k == 15) line.append(1, '\0').append("7 8");
    return line.append("\n");
}

TEST(PatternTextReader, AgreesWithTheLineAtATimeModelOnRandomFiles) {
    std::mt19937 rng(11);
    // More than the reader's 1 MiB buffer, so refills cut lines anywhere.
    std::string text;
    while (text.size() < (size_t{3} << 19) * 3) text += random_line(rng);
    text += "12 -34";  // no final line break
    for (const std::string delimiters : {" ", " ,", " ,;\t", "-", "+-, "}) {
        SCOPED_TRACE("delimiters \"" + delimiters + "\"");
        for (uint32_t a : {0u, 2u, 10u}) {
            SCOPED_TRACE(testing::Message() << a << " values per line");
            expect_same_as_model(text, delimiters, a);
        }
    }
}

// A line of exactly `a` numbers, as most files are, now and then one that
// breaks the run: a number of eight or nine digits, one value too few or
// too many, a line longer than a read, a stray character.
std::string run_line(std::mt19937& rng, uint32_t a) {
    std::uniform_int_distribution<int> digits(1, 7), odd(0, 40), sign(0, 5);
    const char* const seps[] = {" ", " ", " ", "  ", ",", ", ", "-", "+", "\t"};
    const int k = odd(rng);
    const uint32_t n = k == 0 ? a - 1 : k == 1 ? a + 1 : a;
    std::string line;
    if (k == 2) line += "  ";
    for (uint32_t i = 0; i < n; ++i) {
        if (i) line += seps[rng() % 9];
        const int s = sign(rng);
        if (s == 0) line += '-';
        if (s == 1) line += '+';
        const int length = k == 3 && i + 1 == n ? 8 + static_cast<int>(rng() % 2) : digits(rng);
        for (int d = 0; d < length; ++d) line += static_cast<char>('0' + rng() % 10);
    }
    if (k == 4) line.append(80 + rng() % 30, '4');
    if (k == 5) line += '.';
    if (k == 6) line += '\r';
    return line.append("\n");
}

TEST(PatternTextReader, AgreesWithTheModelOnRunsOfLinesOfTheValuesWanted) {
    std::mt19937 rng(5);
    for (const uint32_t a : {1u, 2u, 3u, 10u}) {
        SCOPED_TRACE(testing::Message() << a << " values per line");
        std::string text;
        while (text.size() < (size_t{5} << 18)) text += run_line(rng, a);
        for (const std::string delimiters : {" ", " ,\t", " ,-+\t"}) {
            SCOPED_TRACE("delimiters \"" + delimiters + "\"");
            expect_same_as_model(text, delimiters, a);
        }
    }
}

// Numbers of 1 to 10 digits, signed and not, at every offset from a line
// start up to beyond a read, so that some of each cross the 64-character
// windows of the class masks at every place; and the same after lines of
// every length, so that lines start anywhere in a window.
std::string numbers_at_every_offset() {
    std::string text;
    const std::string digits = "9876543210";
    for (size_t length = 1; length <= digits.size(); ++length)
        for (const char* sign : {"", "-", "+"})
            for (size_t pad = 0; pad < 72; ++pad)
                text += std::string(pad, ' ') + sign + digits.substr(0, length) + " " + sign + "1\n";
    for (size_t line = 0; line < 80; ++line) text += std::string(line, '1') + "\n-12345678 123456789\n";
    return text;
}

struct Case {
    const char* name;
    std::string text;
    std::string delimiters;
};

TEST(PatternTextReader, AgreesWithTheModelOnAwkwardLines) {
    const std::string digits79(79, '7');
    const Case cases[] = {
        {"empty file", "", " "},
        {"lines of 78, 79 and 80 characters", std::string(78, '5') + "\n" + digits79 + "\n" + digits79 + "1\n1 2\n", " "},
        {"line feed at 63 and 64", std::string(63, '1') + "\n" + std::string(64, '2') + "\n-3\n", " "},
        {"digit delimiter", "10203 40\n506\n", "0"},
        {"line feed delimiter", "1\n2 3\n", "\n "},
        {"more than eight delimiters", "1a2b3c4d5e6f7g8h9i10\n", "abcdefghi"},
        {"blank lines and runs", "\n\n   \n  1   2  \n", " "},
        {"lone signs", "- + -5 +-5 5- 5+\n", " "},
        {"carriage returns", "1 2\r\n\r\n3\r 4\r\n", " "},
        {"INT32 limits", "2147483647 -2147483648 2147483648 -2147483649 00000000012\n", " "},
        {"nul", std::string("1 2\0 3\n4", 8), " "},
        {"last line alone", "-42", " "},
        {"last line without a break after a long one", std::string(100, '3') + "\n 8 -9", " "},
        {"numbers of every length at every offset", numbers_at_every_offset(), " "},
        {"eight and nine digits, signs and blanks between", "12345678 -12345678 123456789 +023456789 - 5 +\t6\n", " "},
        {"CR LF across the windows", std::string(62, ' ') + "1\r\n" + std::string(61, ' ') + "2\r\n3\r\r\n", " "},
        {"a sign at a window's last character", std::string(63, ' ') + "-7 8\n" + std::string(62, ' ') + "-\n", " "},
        {"only delimiters and empty lines", "\n \n  \n\n", " "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (uint32_t a : {1u, 3u, 10u}) expect_same_as_model(c.text, c.delimiters, a);
    }
}

// A text line of 1 MiB is read as pieces of 79 characters, each a line of
// its own, in time linear in its length.
TEST(PatternTextReader, ReadsOneLongLine) {
    std::string text;
    for (int i = 0; text.size() < (size_t{1} << 20); ++i) text += std::to_string(i % 1000 - 500) + " ";
    text += "\n9\n";
    expect_same_as_model(text, " ", 10);
}

}  // namespace
}  // namespace kavrel::test
