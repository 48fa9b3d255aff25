// Pattern file conversion through its two exports: codes, trimming, the
// scaling factor, line reads, delimiters, ".kvr" multipliers, blocks, byte
// interleaving and bit packing, the failure results; and a comparison with
// a plain line-at-a-time model of the conversion over large random files.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <span>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "common/file_handle.h"
#include "kavrel/brdctl.h"
#include "support/board_library.h"
#include "support/parameter_lists.h"
#include "support/temp_file.h"

namespace kavrel::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// The exports take only a folder; this is the name of the file they write in it.
constexpr const char* kOutput = "DAC_test.bin";

// What session() puts into the DAC session before a conversion. An empty format leaves the Format
// Pattern key out, which one of the no-layout cases needs.
struct Session {
    const char* format = "1,-1";
    int numberofbits = 16;
    const char* bitpacking = nullptr;  // a bit-packing pattern turns bit packing on
};

struct Call {
    // A positive number asks for the high byte of that channel's code, a negative one for its low
    // byte and 0 for a zero byte, so {1, -1} writes channel 1 as two bytes, high byte first.
    std::vector<int32_t> byte_channels = {1, -1};
    int32_t values_per_line = 1;
    bool offset_binary = true;
    const char* delimiters = " ,\t";
    ParameterLists lists{};
    // Borrowed, so the array has to outlive the call. Line j takes entry j % 4096, so a long
    // ".kvr" input needs 4096 entries.
    const int32_t* multipliers = nullptr;
};

struct CodeCase {
    const char* name;
    Session session;
    Call call;
    std::string text;
    Bytes expected;
    int32_t lines;
};

// The tests follow one order: session() sets the bits and the layout, convert() runs one of the
// two exports on a file from text_file(), and output() reads back what it wrote.
class PatternConversion : public BoardLibraryTest {
protected:
    // Each case on a fresh session: its line count and output bytes.
    void expect_cases(std::span<const CodeCase> cases) {
        for (const auto& c : cases) {
            brdctl::reset_library();
            session(c.session);
            EXPECT_EQ(convert(text_file(c.text), c.call), c.lines) << c.name;
            EXPECT_EQ(output(), c.expected) << c.name;
        }
    }

    void session(const Session& s) {
        ParameterLists lists{{"Number of Bits", std::to_string(s.numberofbits)}};
        if (*s.format) lists.add("Format Pattern", s.format);
        if (s.bitpacking) lists.add("Bit Packing", "1").add("Bit Packing Format Pattern", s.bitpacking);
        ::testing::internal::CaptureStdout();  // the bit-packing parser echoes its fields
        const int32_t status = KAVREL72BrdCtrl_Initialize_DAC_Session(lists.names.data(), lists.values.data());
        ::testing::internal::GetCapturedStdout();
        // A failed ASSERT leaves just this function; the calling test goes on.
        ASSERT_EQ(status, 0) << s.format << " " << (s.bitpacking ? s.bitpacking : "");
    }
    // Takes the call by value, as the export cuts the lists in place: through a reference, a
    // second use of the same Call would start from altered lists.
    int32_t convert(const std::string& input, Call call, const std::string& folder = "") {
        const auto f = call.offset_binary ? KAVREL72BrdCtrl_Offset_BinRep : KAVREL72BrdCtrl_Twos_Complement;
        const std::string out = folder.empty() ? dir.path().string() : folder;
        return f(input.c_str(), call.delimiters, out.c_str(), call.multipliers, call.byte_channels.data(),
                 static_cast<int32_t>(call.byte_channels.size()), call.values_per_line, call.lists.names.data(),
                 call.lists.values.data());
    }
    std::string text_file(const std::string& text, const std::string& name = "pattern.txt") {
        // Built from the string's full length, so a NUL inside the text reaches the file.
        return dir.write(name, Bytes(text.begin(), text.end()));
    }
    Bytes output() { return read_file((dir.path() / kOutput).string()); }
    bool output_exists() { return fs::exists(dir.path() / kOutput); }
    std::vector<std::string> folder_files() {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir dir;
};

TEST_F(PatternConversion, CodesAndLines) {
    const Call two_columns{{1, -1, 2, -2}, 2};
    Call semicolons = two_columns;
    semicolons.delimiters = ",;";
    Call twos;
    twos.offset_binary = false;
    Call half;
    // 3 x 0.5 + 32768 = 32769.5 is cut to 0x8001; without the offset, -1.5 is cut towards zero to
    // -1.
    half.lists = {{"Scaling Factor", "0.5"}};
    Call twos_half = twos;
    twos_half.lists = half.lists;
    Call large;
    // 5e9 and -5e9 stop at the ends of 32 bits, whose low halves are FFFF and 0000. 2e9 + 32768 is
    // 0x77361400, which fits, so 0x1400 is written.
    large.lists = {{"Scaling Factor", "1e9"}};
    Call infinite;
    infinite.lists = {{"Scaling Factor", "inf"}};
    // Lines are read 79 characters at a time. This one splits into the 1 with 78 spaces, and the
    // other 20 spaces with the 2: two lines of one value each.
    const std::string long_line = "1" + std::string(98, ' ') + "2\n";  // 100 characters
    // The 7 and its 78 spaces fill the first read, so the line break is left to the second, which
    // has no value and converts as 0.
    const std::string line_of_79 = "7" + std::string(78, ' ') + "\n";
    // Offset binary adds 32768, so 0 gives 0x8000 and -32768 gives 0. Trimming then clears the
    // bits below the session's width: with 12 bits, 31 gives 0x801F and then 0x8010. Lines of a
    // dropped part row still count in the result, which is why that case expects 3.
    const CodeCase cases[] = {
        {"offset binary ends and middle", {}, {}, "0\n-32768\n32767\n", {0x80, 0x00, 0x00, 0x00, 0xFF, 0xFF}, 3},
        {"two's complement -1", {}, twos, "-1\n", {0xFF, 0xFF}, 1},
        {"trim to 14 bits", {"1,-1", 14}, {}, "1\n", {0x80, 0x00}, 1},
        {"trim to 12 bits", {"1,-1", 12}, {}, "31\n", {0x80, 0x10}, 1},
        {"factor 0.5, offset binary", {}, half, "3\n", {0x80, 0x01}, 1},
        {"factor 0.5, two's complement", {}, twos_half, "-3\n", {0xFF, 0xFF}, 1},
        {"short line: missing values are 0", {"1,-1,2,-2"}, two_columns, "5\n", {0x80, 0x05, 0x80, 0x00}, 1},
        {"long line: extra values ignored", {"1,-1,2,-2"}, two_columns, "1 2 3 4\n", {0x80, 0x01, 0x80, 0x02}, 1},
        {"100 characters are two lines", {}, {}, long_line, {0x80, 0x01, 0x80, 0x02}, 2},
        {"79 characters and the line break are two lines", {}, {}, line_of_79, {0x80, 0x07, 0x80, 0x00}, 2},
        {"empty file", {}, {}, "", {}, 0},
        {"no final line break", {}, {}, "9", {0x80, 0x09}, 1},
        {"empty lines convert as zeros", {}, {}, "\n\n", {0x80, 0x00, 0x80, 0x00}, 2},
        {"zero entries write zero bytes", {"1,-1,0,0"}, {{1, -1, 0, 0}}, "1\n2\n", {0x80, 1, 0, 0, 0x80, 2, 0, 0}, 2},
        {"two lines of each column per row",
         {"1,-1,1,-1,2,-2,2,-2"},
         {{1, -1, 1, -1, 2, -2, 2, -2}, 2},
         "1 2\n3 4\n",
         {0x80, 1, 0x80, 3, 0x80, 2, 0x80, 4},
         2},
        {"a part row is dropped", {"1,-1,1,-1,2,-2,2,-2"}, {{1, -1, 1, -1, 2, -2, 2, -2}, 2}, "1 2\n3 4\n5 6\n",
         {0x80, 1, 0x80, 3, 0x80, 2, 0x80, 4}, 3},
        {"runs of delimiters, CR LF", {"1,-1,2,-2"}, semicolons, ",,1,;;2\r\n", {0x80, 0x01, 0x80, 0x02}, 1},
        {"signs, white space and trailing text",
         {"1,-1,2,-2,3,-3,4,-4"},
         {{1, -1, 2, -2, 3, -3, 4, -4}, 4},
         "+7,\t-2,x5,12abc\n",
         {0x80, 7, 0x7F, 0xFE, 0x80, 0, 0x80, 12},
         1},
        {"values saturate at 32 bits", {}, twos, "99999999999\n-99999999999\n", {0xFF, 0xFF, 0x00, 0x00}, 2},
        {"scaled codes saturate at 32 bits", {}, large, "5\n-5\n2\n", {0xFF, 0xFF, 0x00, 0x00, 0x14, 0x00}, 3},
        {"the offset stops at the top", {}, {}, "2147483647\n2147450880\n", {0xFF, 0xFF, 0xFF, 0xFF}, 2},
        {"an infinite factor: 0 gives no number, code 0", {}, infinite, "0\n1\n", {0x00, 0x00, 0xFF, 0xFF}, 2},
        {"a NUL ends the line's text", {"1,-1,2,-2"}, two_columns, std::string("3 \0 4\n", 6), {0x80, 3, 0x80, 0}, 1},
    };
    expect_cases(cases);
}

TEST_F(PatternConversion, ScalingFactorFromTheLists) {
    session({});
    const std::string input = text_file("100\n");
    // Three names against two values: the lists are not used and the factor stays 1, but the
    // conversion still runs.
    ParameterLists unequal;
    unequal.names = "Scaling Factor\nx\ny";
    unequal.values = "0.5\n1";
    struct Case {
        const char* name;
        ParameterLists lists;
        // Enough to tell the factors apart, as 100 x factor stays below 256 here and leaves the
        // high byte at 0x80. With two factors given, 50 shows that the first was used; the second
        // would give 200.
        uint8_t low;  // of code 32768 + 100 x factor
    } cases[] = {
        {"no factor", {{"Gain", "2"}}, 100},
        {"blanks and capitals", {{"Scaling Factor", " 0. 25"}}, 25},
        {"the first one counts", {{"scalingfactor", "0.5"}, {"ScalingFactor", "2"}}, 50},
        {"lists of different lengths", unequal, 100},
    };
    for (const auto& c : cases) {
        Call call;
        call.lists = c.lists;
        ASSERT_EQ(convert(input, call), 1) << c.name;
        EXPECT_EQ(output(), (Bytes{0x80, c.low})) << c.name;
    }
    // Cut in place as the session lists are.
    ParameterLists lists{{"Scaling Factor", "0.5"}};
    const int32_t channels[] = {1, -1};
    // Calls the export directly, since convert() works on a copy and would hide the change to the
    // lists.
    ASSERT_EQ(KAVREL72BrdCtrl_Offset_BinRep(input.c_str(), " ", dir.path().c_str(), nullptr, channels, 2, 1,
                                            lists.names.data(), lists.values.data()),
              1);
    EXPECT_STREQ(lists.names.c_str(), "scalingfactor");
}

TEST_F(PatternConversion, KvrFilesMultiplyEachLine) {
    session({});
    std::string text;
    for (int j = 0; j < 4097; ++j) text += "1\n";
    std::vector<int32_t> ones(4096, 1), multipliers(4096);
    for (int j = 0; j < 4096; ++j) multipliers[j] = j % 7 + 1;

    Call call;
    call.multipliers = ones.data();
    ASSERT_EQ(convert(text_file(text), call), 4097);
    const Bytes plain = output();
    ASSERT_EQ(convert(text_file(text, "pattern.kvr"), call), 4097);
    EXPECT_EQ(output(), plain);

    call.multipliers = multipliers.data();
    ASSERT_EQ(convert(text_file(text, "pattern.kvr.txt"), call), 4097);  // ".kvr" anywhere in the path
    const Bytes out = output();
    ASSERT_EQ(out.size(), 2u * 4097);
    for (int j = 0; j < 4097; ++j) ASSERT_EQ(out[2 * j + 1], (j % 4096) % 7 + 1) << "line " << j;
    // Other files ignore the multipliers, which then need not exist.
    call.multipliers = nullptr;
    EXPECT_EQ(convert(text_file(text), call), 4097);
}

TEST_F(PatternConversion, LastLineWithoutBreakStartsANewBlock) {
    session({});  // one data byte pair: blocks of 1024 lines
    std::string text;
    // These lines end the first block exactly, so "42" is alone in the second. The last line of
    // the first block holds 1023 % 100 = 23.
    for (int j = 0; j < 1024; ++j) text += std::to_string(j % 100) + "\n";
    text += "42";
    ASSERT_EQ(convert(text_file(text), {}), 1025);
    const Bytes out = output();
    ASSERT_EQ(out.size(), 2050u);
    EXPECT_EQ(out[2 * 1023 + 1], 23);
    EXPECT_EQ(out[2 * 1024 + 1], 42);
}

// A byte of a channel that has no count in the format pattern reads the same
// line in every row, also in a full block, where a line further on in each
// row would lie beyond the block.
TEST_F(PatternConversion, ByteOfAChannelWithoutCountReadsOneLine) {
    session({"5-3,-5-1,2-1,-2-1,4-1,-4-1"});  // no channel 3; entry 1 names line 3
    constexpr int kLines = 512 * 6;           // one full block
    std::string text;
    for (int j = 0; j < kLines; ++j) text += "0 " + std::to_string(j % 200) + " " + std::to_string(j % 251) + "\n";
    // Byte 0 is the low byte of channel 3, which has no count, so its line is 0 x r + 3 - 1 = 2,
    // counted from 0, in each row. Byte 1 is the low byte of channel 2 with count 1 and index 1,
    // so row r reads line r.
    ASSERT_EQ(convert(text_file(text), {{-3, -2}, 3}), kLines);
    const Bytes out = output();
    ASSERT_EQ(out.size(), 2u * kLines);
    for (int r = 0; r < kLines; ++r) {
        ASSERT_EQ(out[2 * r], 2) << "row " << r;  // column 3 of line 3
        ASSERT_EQ(out[2 * r + 1], r % 200) << "row " << r;
    }
}

TEST_F(PatternConversion, BitPacking) {
    Call twelve_bit;
    // Without the offset the codes are the numbers in the file: 43968 is 0xABC0 and 4656 is
    // 0x1230.
    twelve_bit.offset_binary = false;
    twelve_bit.values_per_line = 2;
    Call one_column = twelve_bit;
    one_column.values_per_line = 1;
    // Bit 0 of a field is the lowest bit of the session's sample width, so with 12 bits it is bit
    // 4 of the code. The field [11:0] has 12 bits, but a C0S0[4:0] filler has msb minus lsb, 4.
    // With 4-bit samples, [7:0] means bits 19 to 12 of the code, which are ones for -1.
    const CodeCase cases[] = {
        // Samples 0xABC and 0x123 held in the upper 12 bits of their codes.
        {"two 12-bit fields", {"1", 12, "C1S1[11:0],C2S1[11:0]"}, twelve_bit, "43968 4656\n", {0xAB, 0xC1, 0x23}, 1},
        {"filler of bounds 4 and 0 is 4 zero bits", {"1", 12, "C1S1[11:0],C0S0[4:0]"}, one_column,
         "43968\n4656\n", {0xAB, 0xC0, 0x12, 0x30}, 2},
        {"an incomplete last byte is not written", {"1", 12, "C1S1[11:0]"}, one_column, "43968\n", {0xAB}, 1},
        {"the stream runs on across rows", {"1", 12, "C1S1[11:0]"}, one_column, "43968\n4656\n43968\n",
         {0xAB, 0xC1, 0x23, 0xAB}, 3},
        {"samples of one channel in one row", {"1", 16, "C1S2[7:0],C1S1[15:8]"}, one_column, "4660\n22136\n",
         {0x78, 0x12}, 2},
        {"bits above 15 of a 32-bit code", {"1", 4, "C1S1[7:0],C0S0[4:0]"}, one_column, "-1\n", {0xFF}, 1},
    };
    expect_cases(cases);
}

TEST_F(PatternConversion, FailuresWriteNothing) {
    const std::string input = text_file("1\n");
    const std::string previous = "an earlier pattern";
    const std::string long_folder(295, 'f');
    const std::vector<int32_t> ones(4096, 1);
    // With 20 bits the lowest bit of a sample would be bit 16 - 20 = -4 of the code. In the 2^27
    // case the size has to be checked before it wraps, as a wrapped 0 would fit the line store.
    struct Case {
        const char* name;
        Session session;
        Call call;
        std::string input;
        std::string folder;
        int32_t result;
    } cases[] = {
        {"input cannot be opened", {}, {}, (dir.path() / "missing.txt").string(), "", KAVREL_CONVERT_INPUT_ERROR},
        {"input cannot be read", {}, {}, dir.path().string(), "", KAVREL_CONVERT_INPUT_ERROR},
        {"output folder missing", {}, {}, input, (dir.path() / "no" / "such").string(), KAVREL_CONVERT_OUTPUT_ERROR},
        {"no data entry", {"0,0"}, {{0, 0}}, input, "", KAVREL_CONVERT_NO_LAYOUT},
        {"no format pattern", {""}, {{}}, input, "", KAVREL_CONVERT_NO_LAYOUT},
        {"packing without channels", {"1", 12, "C0S0[4:0]"}, {}, input, "", KAVREL_CONVERT_NO_LAYOUT},
        {"folder over 294 characters", {}, {}, input, long_folder, KAVREL_CONVERT_BEYOND_LIMITS},
        {"11 values per line", {}, {{1, -1}, 11}, input, "", KAVREL_CONVERT_BEYOND_LIMITS},
        {"negative values per line", {}, {{1, -1}, -1}, input, "", KAVREL_CONVERT_BEYOND_LIMITS},
        {"channel code beyond the counts", {}, {{101, -1}}, input, "", KAVREL_CONVERT_BEYOND_LIMITS},
        {"kvr without multipliers", {}, {}, text_file("1\n", "p.kvr"), "", KAVREL_CONVERT_BEYOND_LIMITS},
        {"reversed packing bounds", {"1", 12, "C1S1[0:11]"}, {}, input, "", KAVREL_CONVERT_BEYOND_LIMITS},
        {"field below bit 0 of the code", {"1", 20, "C1S1[2:0]"}, {}, input, "", KAVREL_CONVERT_BEYOND_LIMITS},
        {"block beyond the line store", {"1", 16, "C6S1000[0:0]"}, {}, input, "", KAVREL_CONVERT_BEYOND_LIMITS},
        // 2^27 channels of 2^27 samples: a block of 2^64 lines, 0 in 64 bits.
        {"block beyond 64 bits", {"1", 16, "C134217728S134217728[0:0]"}, {}, input, "", KAVREL_CONVERT_BEYOND_LIMITS},
    };
    for (const auto& c : cases) {
        brdctl::reset_library();
        session(c.session);
        // Written anew for each case, so that a conversion that empties the output before it fails
        // would be noticed.
        dir.write(kOutput, Bytes(previous.begin(), previous.end()));
        EXPECT_EQ(convert(c.input, c.call, c.folder), c.result) << c.name;
        const Bytes kept = output();
        EXPECT_EQ(std::string(kept.begin(), kept.end()), previous) << c.name;
        // p.kvr is written while the table of cases is built, so it is there from the first case
        // on.
        EXPECT_EQ(folder_files().size(), 3u) << c.name << ": no temporary file is left";  // input, p.kvr, output
    }

    Call call;
    // A thousand entries are more than the conversion's lists hold, though a session takes 5999.
    call.lists.names = repeated("a", 1000, "\n");
    call.lists.values = repeated("1", 1000, "\n");
    EXPECT_EQ(convert(input, call), KAVREL_CONVERT_BEYOND_LIMITS);
    EXPECT_EQ(KAVREL72BrdCtrl_Offset_BinRep(nullptr, " ", "/tmp", nullptr, nullptr, 0, 1, call.lists.names.data(),
                                            call.lists.values.data()),
              KAVREL_CONVERT_BEYOND_LIMITS);
    EXPECT_EQ(KAVREL72BrdCtrl_Offset_BinRep(input.c_str(), " ", dir.path().c_str(), nullptr, nullptr, 2, 1,
                                            call.lists.names.data(), call.lists.values.data()),
              KAVREL_CONVERT_BEYOND_LIMITS);
    ASSERT_EQ(KAVREL72BrdCtrl_Close_Session(), 0);
    EXPECT_EQ(convert(input, {}), KAVREL_CONVERT_NO_BOARD);
}

// A write that fails part-way, here beyond the process's file size limit
// (its signal ignored), fails the conversion whichever write it is, and
// leaves the earlier pattern.
TEST_F(PatternConversion, AWriteFailingPartWayWritesNothing) {
    std::string text;
    for (int i = 0; i < 1200000; ++i) text += "7\n";  // over 2 MiB of output: several writes
    const std::string input = text_file(text);
    const std::string previous = "an earlier pattern";
    // 64 KiB stops an early write and 1.5 MiB a later one, out of about 2.4 MB of output, so an
    // error has to be noticed whichever write meets it.
    for (const rlim_t limit : {rlim_t{1} << 16, rlim_t{3} << 19}) {
        brdctl::reset_library();
        session({});
        dir.write(kOutput, Bytes(previous.begin(), previous.end()));
        rlimit before{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
        // The default action of SIGXFSZ ends the process; when it is ignored, the write fails with
        // an error the conversion can report.
        const auto signal_before = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = before;
        // Only the soft limit goes down, as a process without privileges could not raise the hard
        // limit again.
        lowered.rlim_cur = limit;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lowered), 0);
        const int32_t result = convert(input, {});
        // Restored before the checks, so that the next case can write its files in full.
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, signal_before);
        EXPECT_EQ(result, KAVREL_CONVERT_OUTPUT_ERROR) << "limit " << limit;
        const Bytes kept = output();
        EXPECT_EQ(std::string(kept.begin(), kept.end()), previous);
        EXPECT_EQ(folder_files().size(), 2u) << "no temporary file is left";
    }
}

// ---- the plain model: one 80-byte line read at a time, tokens and atoi-like
// conversion, and the block, row and byte rules as they read.

struct Model {
    std::vector<int32_t> format_channels;
    std::vector<int32_t> byte_channels;
    int values_per_line;
    int numberofbits;
    bool offset_binary;
    float factor;
    std::string delimiters;
};

// Text without a leading number gives 0. strtoll stops at the ends of 64 bits and the result is
// then held to 32, so 99999999999 gives INT32_MAX.
int32_t leading_integer(const char* token) {
    const long long v = std::strtoll(token, nullptr, 10);
    return static_cast<int32_t>(std::max<long long>(INT32_MIN, std::min<long long>(INT32_MAX, v)));
}

// Works block by block: reads up to 512 lines for each data byte of the pattern, turns them into
// codes, then writes the rows these lines fill. `lines_read` also counts lines that end up in no
// row.
Bytes model_conversion(const std::string& path, const Model& m, int32_t& lines_read) {
    std::vector<int32_t> counts(100), indexes;  // entries beyond the pattern have index 0
    std::vector<int> seen_pos(101), seen_neg(101);
    for (const int32_t c : m.format_channels) {
        if (c > 0) ++counts[c - 1];
        // Numbers the entries of each signed channel on its own, so 1,-1,1,-1 gets 1,1,2,2. Only
        // the list form is modelled, so the patterns compared have to be in that form.
        indexes.push_back(c == 0 ? 0 : c > 0 ? ++seen_pos[c] : ++seen_neg[-c]);
    }
    // Places beyond the pattern get index 0. For a channel with count 0, the line is then -1 in
    // each row, and a zero byte is written.
    indexes.resize(std::max(indexes.size(), m.byte_channels.size()));
    size_t n = 0;
    for (const int32_t c : m.format_channels) n += c != 0;
    const size_t a = static_cast<size_t>(m.values_per_line);
    const size_t block = 512 * n;
    const kavrel::FileHandle f_handle(std::fopen(path.c_str(), "rb"));
    std::FILE* f = f_handle.get();
    Bytes out;
    lines_read = 0;
    char line[80];
    bool more = true;
    while (more) {
        std::vector<std::vector<int32_t>> store;
        // The size is tested first, as fgets on a full block would take a line that then belongs
        // to no block.
        while (store.size() < block && std::fgets(line, sizeof line, f)) {
            std::vector<int32_t> codes(a, 0);
            char* save = nullptr;
            size_t k = 0;
            for (char* t = strtok_r(line, m.delimiters.c_str(), &save); t && k < a;
                 t = strtok_r(nullptr, m.delimiters.c_str(), &save))
                codes[k++] = leading_integer(t);
            for (auto& v : codes) {
                const double x = static_cast<double>(v) * m.factor + (m.offset_binary ? 32768.0 : 0.0);
                // The bounds are tested before the cast, which is undefined for a double outside
                // the range of int. The lower one is -2147483649 because the cast drops the
                // fraction, so -2147483648.5 still fits.
                v = x >= 2147483648.0 ? INT32_MAX : x <= -2147483649.0 ? INT32_MIN : static_cast<int32_t>(x);
                // With 14 bits, (1 << 2) - 1 is 3, so the two lowest bits are cleared.
                if (m.numberofbits < 16) v &= ~((1 << (16 - m.numberofbits)) - 1);
            }
            store.push_back(codes);
        }
        // A file that ends exactly at a block's end gets one more pass with no lines, which adds
        // nothing.
        more = store.size() == block;
        lines_read += static_cast<int32_t>(store.size());
        // Each line gives two bytes per value and a row takes n. With 8 data bytes and 2 values
        // per line, 3 lines give 3 x 2 x 2 / 8 = 1 row; the division drops the part row.
        const size_t rows = store.size() * a * 2 / n;
        for (size_t r = 0; r < rows; ++r)
            for (size_t i = 0; i < m.byte_channels.size(); ++i) {
                const int32_t ch = m.byte_channels[i];
                if (ch == 0) {
                    out.push_back(0);
                    continue;
                }
                const int c = std::abs(ch);
                const long long at = static_cast<long long>(counts[c - 1]) * r + indexes[i] - 1;
                const int32_t code = at >= 0 && at < static_cast<long long>(store.size()) && static_cast<size_t>(c) <= a
                                         ? store[at][c - 1]
                                         : 0;
                out.push_back(static_cast<uint8_t>(ch > 0 ? code >> 8 : code));
            }
    }
    return out;
}

std::string random_text(std::mt19937& rng, size_t bytes, const std::string& delimiters) {
    const std::string noise = "x.+-e \t\r";
    std::string text;
    while (text.size() < bytes) {
        const int kind = static_cast<int>(rng() % 20);
        if (kind < 12) {
            // From -35000 to 34999, a little past both ends of 16 bits. The values multiplied by a
            // million mostly go past 32 bits too and so reach the saturation.
            const int64_t v = static_cast<int64_t>(rng() % 70000) - 35000;
            text += std::to_string(kind == 0 ? v * 1000000 : v);
        } else if (kind < 16) {
            text += delimiters[rng() % delimiters.size()];
        } else if (kind < 18) {
            text += noise[rng() % noise.size()];
        } else if (kind == 18) {
            text += '\n';
        } else {
            // Up to 89 delimiters, enough to push a line over the 79 characters of one read.
            text += std::string(rng() % 90, delimiters[0]);  // long lines
        }
        if (rng() % 8 == 0) text += '\n';
    }
    return text;
}

TEST_F(PatternConversion, AgreesWithThePlainModelOnLargeRandomFiles) {
    struct Case {
        const char* format;
        std::vector<int32_t> bytes;
        int values_per_line;
        int numberofbits;
        bool offset_binary;
        const char* factor;
        const char* delimiters;
    } cases[] = {
        {"1,-1,2,-2", {1, -1, 2, -2}, 2, 16, true, nullptr, " ,"},
        {"1,-1,1,-1,2,-2,2,-2", {1, -1, 1, -1, 2, -2, 2, -2}, 2, 14, false, "0.75", "\t;"},
        {"1,-1,0,0,3,-3", {1, -1, 0, 0, 3, -3}, 4, 12, true, "-1.5", " "},  // more values than the layout uses
        {"2,-2,1,-1", {1, 2, -1, -2, 3}, 3, 16, true, nullptr, ","},         // codes that disagree with the pattern
    };
    // A fixed seed, and remainders in place of library distributions, give the same files on each
    // run.
    std::mt19937 rng(7);
    for (const auto& c : cases) {
        brdctl::reset_library();
        session({c.format, c.numberofbits});
        const std::string path = text_file(random_text(rng, 3u << 20, c.delimiters));  // beyond one read buffer
        Call call{c.bytes, c.values_per_line, c.offset_binary, c.delimiters};
        if (c.factor) call.lists = {{"scalingfactor", c.factor}};
        std::vector<int32_t> format;
        const std::string fmt = c.format;
        for (size_t p = 0; p < fmt.size();) {
            const size_t q = fmt.find(',', p);
            format.push_back(std::stoi(fmt.substr(p, q - p)));
            p = q == std::string::npos ? fmt.size() : q + 1;
        }
        const Model model{format, c.bytes, c.values_per_line, c.numberofbits, c.offset_binary,
                          c.factor ? std::stof(c.factor) : 1.0f, c.delimiters};
        int32_t expected_lines = 0;
        const Bytes expected = model_conversion(path, model, expected_lines);
        ASSERT_EQ(convert(path, call), expected_lines) << c.format;
        const Bytes got = output();
        // The length is compared first, so that a missing row is reported as such and not as
        // differing bytes.
        ASSERT_EQ(got.size(), expected.size()) << c.format;
        EXPECT_TRUE(got == expected) << c.format;
    }
}

}  // namespace
}  // namespace kavrel::test
