// The staged upload entry point: file bytes into the two staging areas,
// the trace in the diagnostic log, nothing sent; and the staged readback
// entry point finding the staged words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brdctl/adc/adc_session.h"
#include "brdctl/core/diagnostic_log.h"
#include "brdctl/dac/dac_state.h"
#include "dac_fixture.h"
#include "support/temp_file.h"
#include "support/virtual_board.h"

namespace kavrel::test {
namespace {

using Bytes = std::vector<uint8_t>;

class StagedUpload : public DacTest {
protected:
    int32_t stage(const std::string& path, int32_t words, int32_t iteration) {
        int32_t done = 9;
        const int32_t status = KAVREL72BrdCtrl_Write_DDR_Data(path.c_str(), 0, words, &done, iteration, 3);
        EXPECT_EQ(done, 9) << "never set";
        return status;
    }
    std::string log() {
        const Bytes bytes = read_file((dir.path() / brdctl::kDiagnosticLogName).string());
        return {bytes.begin(), bytes.end()};
    }
    TempDir dir;
    InFolder folder{dir.path()};
};

TEST_F(StagedUpload, StagesEvenAndOddBytesAndTracesThem) {
    const Bytes pattern = {10, 11, 12, 13, 14, 15};
    const std::string path = dir.write("p.bin", pattern);
    record().dac_chunk_index = 4;
    ASSERT_EQ(stage(path, 2, 1), 0);
    EXPECT_EQ(log(),
              "\nWrite DDR Data Started!\nCurrent Iteration = 1\nTotal Count = 3\nData to be sent..."
              "\nData1[0] = 10\nData2[0] = 11\nData1[1] = 12\nData2[1] = 13"
              "\nActual Sending of Data...\nData Written Count = 2");
    EXPECT_EQ(brdctl::dac_state().dac_upload_position, 4u);
    EXPECT_EQ(record().dac_chunk_index, 5u);
    // The next iteration goes on from there; beyond the file, zeros.
    ASSERT_EQ(stage(path, 2, 2), 0);
    const auto& areas = ctx().staging;
    EXPECT_EQ((Bytes{areas[0][0], areas[0][1], areas[1][0], areas[1][1]}), (Bytes{14, 0, 15, 0}));
    EXPECT_EQ(brdctl::dac_state().dac_upload_position, 6u);
    // Iteration 1 starts from the beginning again.
    ASSERT_EQ(stage(path, 1, 1), 0);
    EXPECT_EQ(areas[0][0], 10);
    EXPECT_TRUE(access_log(board).empty()) << "nothing reaches the board";
}

TEST_F(StagedUpload, TheEarlierReadbackReadsTheStagedWords) {
    constexpr int32_t kWords = 262144;
    const Bytes pattern = patterned_bytes(2 * kWords);
    ASSERT_EQ(stage(dir.write("p.bin", pattern), kWords, 1), 0);
    const int32_t channels[] = {1, 2}, ops[] = {1}, operands[] = {0};
    std::vector<int32_t> samples(kWords);
    int32_t this_call = 0, legacy = 0, more = 0;
    uint32_t total = 0;
    record().numberofchannels = 2;
    set_channel_pattern(record(), std::vector<int32_t>{1, 2});
    ASSERT_EQ(KAVREL72BrdCtrl_Read_DDR_Data((dir.path() / "read.bin").c_str(), 0, 1, samples.data(), channels, 2, ops,
                                            operands, 1, nullptr, &this_call, &total, &legacy, &more),
              0);
    // Word j of the first area is staged bytes 4j and 4j + 2: pattern 1,2
    // gives it to channel 1.
    for (size_t j = 0; j < 4; ++j) EXPECT_EQ(samples[j], pattern[4 * j] | pattern[4 * j + 2] << 8) << j;
}

TEST_F(StagedUpload, Refusals) {
    const std::string path = dir.write("p.bin", Bytes(8, 1));
    EXPECT_EQ(stage(path, 655361, 1), KAVREL_BEYOND_LIMITS);
    EXPECT_EQ(stage(path, -1, 1), KAVREL_BEYOND_LIMITS);
    EXPECT_EQ(KAVREL72BrdCtrl_Write_DDR_Data(nullptr, 0, 1, nullptr, 1, 1), KAVREL_BEYOND_LIMITS);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / brdctl::kDiagnosticLogName)) << "nothing logged";
    EXPECT_EQ(stage(path, 655360, 1), 0);  // what the areas hold
    std::filesystem::remove(dir.path() / brdctl::kDiagnosticLogName);
    EXPECT_EQ(stage((dir.path() / "missing").string(), 1, 1), KAVREL_FILE_ERROR);
    EXPECT_EQ(log(), "\nWrite DDR Data Started!\nCurrent Iteration = 1\nTotal Count = 3\nFile Open Error.");
    ctx().current_board = -1;
    EXPECT_EQ(stage(path, 1, 1), KAVREL_NO_BOARD);
}

}  // namespace
}  // namespace kavrel::test
