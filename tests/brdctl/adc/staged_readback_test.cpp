// The staged readback entry point: the two staging areas merged and
// de-interleaved into one file, traced line by line to the diagnostic log.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "brdctl/core/diagnostic_log.h"
#include "readback_fixture.h"

namespace kavrel::test {
namespace {

// Drives KAVREL72BrdCtrl_Read_DDR_Data over staging areas filled with known byte sequences, then
// compares the returned samples, the written file, the counters and the log text with values
// worked out from those same bytes. Each test starts from the two-channel record that SetUp
// prepares; `read` makes the call and `port_word` gives the word expected from an area. The
// failing cases pin down how far the call gets before it stops, judged by which files exist and
// which log lines were written.
constexpr int32_t kWords = 262144;

class ReadStagedData : public ReadbackTest {
protected:
    void SetUp() override {
        ReadbackTest::SetUp();
        record().numberofchannels = 2;
        set_channel_pattern(record(), std::vector<int32_t>{1, 2});
        file_ = (dir_.path() / "staged.bin").string();
        // The two formulas give the areas different bytes, wrapped to eight bits, so a word taken
        // from the wrong area shows. Word 0 is 0 | 7 << 8 = 1792 in the first area and 5 | 18 << 8
        // = 4613 in the second.
        for (size_t i = 0; i < brdctl::kStagingAreaBytes; ++i) {
            ctx().staging[0][i] = static_cast<uint8_t>(i * 7);
            ctx().staging[1][i] = static_cast<uint8_t>(i * 13 + 5);
        }
    }
    int32_t read(int32_t cycle, const std::string& path) {
        const int32_t pattern[] = {1, 2};
        // Expected samples are 16-bit words and so not negative; an entry still at -1 was not
        // written by the call.
        samples_.assign(kWords, -1);
        return KAVREL72BrdCtrl_Read_DDR_Data(path.c_str(), cycle, 3, samples_.data(), pattern, 2, kXorOp,
                                             kXorOffsetBinary, 1, nullptr, &this_call_, &total_, &legacy_, &more_);
    }
    std::string log() const {
        const auto bytes = read_file((dir_.path() / brdctl::kDiagnosticLogName).string());
        return {bytes.begin(), bytes.end()};
    }
    uint16_t port_word(int port, size_t byte) {
        return static_cast<uint16_t>(ctx().staging[port][byte] | ctx().staging[port][byte + 1] << 8);
    }

    std::string file_;
    std::vector<int32_t> samples_;
    int32_t this_call_ = -1, legacy_ = -1, more_ = -1;
    InFolder folder_{dir_.path()};
};

TEST_F(ReadStagedData, MergesBothAreasDeinterleavesAndAppends) {
    // Set beforehand so that the 0 expected after the call proves the call cleared it.
    ctx().side_channel_select = 1;
    ASSERT_EQ(read(0, file_), 0);
    EXPECT_EQ(ctx().side_channel_select, 0);
    EXPECT_EQ(this_call_, kWords);
    EXPECT_EQ(total_, uint32_t(kWords));
    EXPECT_EQ(more_, 1);
    EXPECT_EQ(legacy_, 1);
    EXPECT_EQ(record().legacy_read_flag, 1);
    EXPECT_EQ(record().cycle_index, 1u);
    EXPECT_EQ(record().legacy_cycle_count, 3);
    // Pattern 1,2: channel 1 takes the first area's words, channel 2 the second's.
    const auto file = read_file(file_);
    ASSERT_EQ(file.size(), 2u * kWords);
    // The samples come in channel blocks, not interleaved: 131072 of channel 1, then channel 2
    // from kWords / 2 on. The file starts with the same channel 1 block, two bytes a sample, low
    // byte first. The 0x8000 is the one XOR entry that `read` passes.
    for (size_t i = 0; i < kWords / 2; ++i) {
        ASSERT_EQ(samples_[i], port_word(0, 2 * i) ^ 0x8000);
        ASSERT_EQ(samples_[kWords / 2 + i], port_word(1, 2 * i) ^ 0x8000);
        ASSERT_EQ(file[2 * i] | file[2 * i + 1] << 8, port_word(0, 2 * i) ^ 0x8000);
    }

    const std::string trace = log();
    // The byte lines take two bytes from each area in turn, which is why Port1[2] follows
    // Port2[1].
    const std::string head = "\nRead DDR to Data Started...\nCurrent Cycle Count = 0"
                             "\nNumber of Samples to be obtained in this iteration : 262144"
                             "\nGetting Data from two ports...\n\nActual data from two ports.."
                             "\nPort1[0] = 0\nPort1[1] = 7\nPort2[0] = 5\nPort2[1] = 18\nPort1[2] = 14";
    EXPECT_EQ(trace.substr(0, head.size()), head);
    // The index runs across both areas while the name tells which one the word came from: the
    // third line is 14 | 21 << 8 = 5390, the first area's second word.
    EXPECT_NE(trace.find("\n\nMerging two Bytes from each port to form sample..\nPort Data1[0] = 1792"
                         "\nPort Data2[1] = 4613\nPort Data1[2] = 5390"),
              std::string::npos);
    const std::string tail = "\nFormatted Data[262143] = " + std::to_string(port_word(1, kWords - 2) ^ 0x8000);
    EXPECT_EQ(trace.substr(trace.size() - tail.size()), tail);
    // One line for each of the 524288 bytes, 262144 merged words and 262144 formatted samples,
    // plus eight line breaks around the headings: 1048584.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 7 + 2 * kWords + 1 + kWords + kWords);

    // A later cycle appends to the file and to the log.
    ASSERT_EQ(read(1, file_), 0);
    EXPECT_EQ(read_file(file_).size(), 4u * kWords);
    EXPECT_EQ(total_, 2u * kWords);
    EXPECT_EQ(log().substr(0, trace.size()), trace);
}

TEST_F(ReadStagedData, FirstAreaHoldsWhatTheLastBulkReadBrought) {
    record().numberofchannels = 4;
    set_channel_pattern(record(), std::vector<int32_t>{1, 1, 2, 2, 3, 3, 4, 4});
    // Four channels of 65536 samples use up the 262144 armed words, so the bulk read replaces the
    // bytes SetUp put into the first area.
    arm(262144);
    std::vector<uint16_t> buffer(4 * 65536);
    ASSERT_EQ(to_memory(buffer, 65536).status, 0);
    record().numberofchannels = 2;
    set_channel_pattern(record(), std::vector<int32_t>{1, 2});
    total_ = 0;
    ASSERT_EQ(read(0, file_), 0);
    // Word i of the area holds i modulo 65536, so the expected ramp starts again halfway through
    // channel 1's 131072 samples.
    for (size_t i = 0; i < kWords / 2; i += 101) ASSERT_EQ(samples_[i], static_cast<int32_t>((i % 65536) ^ 0x8000));
}

TEST_F(ReadStagedData, WithoutABoardTheFileIsStillCreated) {
    ctx().current_board = brdctl::kNoBoard;
    EXPECT_EQ(read(0, file_), KAVREL_NO_BOARD);
    EXPECT_EQ(this_call_, 0);
    EXPECT_TRUE(std::filesystem::exists(file_));
    // The log ends after its two opening lines: the missing board is noticed before any staged
    // byte is traced.
    EXPECT_EQ(log(), "\nRead DDR to Data Started...\nCurrent Cycle Count = 0");
}

TEST_F(ReadStagedData, FileThatCannotBeOpened) {
    // Values other than 0, so that the zeros expected below show a failed open resets both the
    // cycle index and the running total.
    record().cycle_index = 2;
    total_ = 5;
    EXPECT_EQ(read(2, (dir_.path() / "missing" / "x.bin").string()), KAVREL_FILE_ERROR);
    EXPECT_EQ(legacy_, 0);
    EXPECT_EQ(more_, 1);
    EXPECT_EQ(total_, 0u);
    EXPECT_EQ(this_call_, 0);
    EXPECT_EQ(record().cycle_index, 0u);
    EXPECT_EQ(log(), "\nRead DDR to Data Started...\nCurrent Cycle Count = 2\nFile Open Error!");
}

TEST_F(ReadStagedData, ArgumentsItCannotUse) {
    const int32_t pattern[] = {1, 2}, beyond[] = {1, 101};
    // Four entries are enough only because each of these calls has to be refused before it stores
    // a sample.
    int32_t samples[4];
    EXPECT_EQ(KAVREL72BrdCtrl_Read_DDR_Data(nullptr, 0, 1, samples, pattern, 2, nullptr, nullptr, 0, nullptr,
                                            &this_call_, &total_, &legacy_, &more_),
              KAVREL_BEYOND_LIMITS);
    EXPECT_EQ(KAVREL72BrdCtrl_Read_DDR_Data(file_.c_str(), 0, 1, samples, beyond, 2, nullptr, nullptr, 0, nullptr,
                                            &this_call_, &total_, &legacy_, &more_),
              KAVREL_BEYOND_LIMITS);
    EXPECT_EQ(KAVREL72BrdCtrl_Read_DDR_Data(file_.c_str(), 0, 1, samples, pattern, 0, nullptr, nullptr, 0, nullptr,
                                            &this_call_, &total_, &legacy_, &more_),
              KAVREL_BEYOND_LIMITS);
    EXPECT_EQ(KAVREL72BrdCtrl_Read_DDR_Data(file_.c_str(), 0, 1, nullptr, pattern, 2, nullptr, nullptr, 0, nullptr,
                                            &this_call_, &total_, &legacy_, &more_),
              KAVREL_BEYOND_LIMITS);
    EXPECT_FALSE(std::filesystem::exists(file_));
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / brdctl::kDiagnosticLogName));
}

}  // namespace
}  // namespace kavrel::test
