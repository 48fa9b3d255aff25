// The earlier board's two eye scans: the BER scan in five steps over the
// virtual board's result block, and the pattern-checker scan that has no
// checker and reports a closed eye.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "brdctl/diag/diag_state.h"
#include "brdctl/diag/report_text.h"
#include "support/earlier_board.h"
#include "support/temp_file.h"

namespace {

using kavrel::test::kPortA;
using kavrel::test::lines_of;
using kavrel::test::text_of;

class BerScan : public kavrel::test::EarlierBoardTest {
protected:
    int32_t step(int32_t n, int32_t channel = 0) {
        return KAVREL72BrdCtrl_BERB_EyeQ(channel, 0.5, folder.path().c_str(), n);
    }
    std::string plot() { return text_of((folder.path() / "EyeQ Plot.txt").string()); }
    std::string data() { return text_of((folder.path() / "berdata.txt").string()); }
    int32_t scan(int32_t channel = 0) {
        for (int32_t n = 1; n <= 5; ++n)
            if (const int32_t s = step(n, channel); s != 0) return s;
        return 0;
    }

    kavrel::test::TempDir folder;
};

TEST_F(BerScan, FiveStepsReportTheVirtualEye) {
    ASSERT_EQ(step(1), 0);
    EXPECT_EQ(plot(), "");
    EXPECT_EQ(data(), "");
    for (int32_t n = 2; n <= 5; ++n) ASSERT_EQ(step(n), 0) << n;

    // The default eye: 12 open phases around phase 16, 24 open steps above
    // and below (the lower half's step 0 counting once more).
    const std::string p = plot();
    EXPECT_NE(p.find("\nHorizontal Eye Opening Ch 0: 12 phases"), std::string::npos) << p;
    EXPECT_NE(p.find("\nOptimum Phase Ch 0         : 16"), std::string::npos);
    EXPECT_NE(p.find("\nVertical Eye Opening Ch 0  : 48 steps"), std::string::npos);

    const auto rows = lines_of(data());
    ASSERT_EQ(rows.size(), 127u);
    // Upper step 0, column 0 shows phase 1: 16^8 errors in 2^36 bits.
    EXPECT_EQ(rows[63].substr(0, 9), "0.062500,");
    EXPECT_EQ(rows[63].substr(15 * 9, 9), "0.000000,");
}

// Step 3 reads the upper half, step 5 the lower one.
TEST_F(BerScan, BothHalvesComeFromTheirOwnRead) {
    ASSERT_EQ(kavrel_emu_set(board, "eye2_lower_height", 10), 0);
    ASSERT_EQ(kavrel_emu_set(board, "ber_eye_channel", 2), 0);
    ASSERT_EQ(scan(2), 0);
    EXPECT_NE(plot().find("\nVertical Eye Opening Ch 2  : 34 steps"), std::string::npos) << plot();
}

TEST_F(BerScan, OtherStepsAnswerTheStepMinusOne) {
    EXPECT_EQ(step(6), 5);
    EXPECT_EQ(step(0), -1);
    EXPECT_EQ(step(-2147483647 - 1), 2147483647);
    EXPECT_EQ(all_written(), std::vector<uint8_t>{});
}

TEST_F(BerScan, ArgumentsTheReportsCannotTakeAreRefused) {
    EXPECT_EQ(step(1, 8), KAVREL_BEYOND_LIMITS);
    EXPECT_EQ(KAVREL72BrdCtrl_BERB_EyeQ(0, 0, nullptr, 1), KAVREL_BEYOND_LIMITS);
    EXPECT_EQ(KAVREL72BrdCtrl_BERB_EyeQ(0, 0, std::string(186, 'f').c_str(), 1), KAVREL_BEYOND_LIMITS);
    EXPECT_EQ(KAVREL72BrdCtrl_BERB_EyeQ(0, 0, "/no/such/folder", 1), KAVREL_FILE_ERROR);
    EXPECT_EQ(all_written(), std::vector<uint8_t>{});
}

TEST_F(BerScan, StepsThatReachThePortNeedABoard) {
    ASSERT_EQ(KAVREL72BrdCtrl_Close_Session(), 0);
    for (int32_t n : {1, 3, 5}) EXPECT_EQ(step(n), KAVREL_NO_BOARD) << n;
    EXPECT_EQ(step(4), 0);
}

TEST_F(BerScan, AFailingBlockReadEndsTheStepWithThePortBackInBitBang) {
    const auto before = kavrel::brdctl::diag_state().ber_grids;
    ASSERT_EQ(kavrel_emu_fault(board, "spi_idle", 1, 1), 0);  // the 768-byte read
    EXPECT_EQ(step(3), KAVREL_NO_START_OF_PACKET);
    EXPECT_EQ(port_state(kPortA).mode, FT_BITMODE_SYNC_BITBANG);
    EXPECT_EQ(ctx().spi_transport_mode, 0);
    EXPECT_EQ(std::memcmp(&before, &kavrel::brdctl::diag_state().ber_grids, sizeof before), 0);
}

// The standard initialisation's six set-up calls and the switch to the
// serial engine come first; the next one begins the way back to bit-bang.
TEST_F(BerScan, AWayBackToBitBangThatFailsIsNoSuccess) {
    ASSERT_EQ(kavrel_emu_fault(board, "ftdi_config", 7, 1), 0);
    EXPECT_EQ(step(3), FT_IO_ERROR);
    EXPECT_EQ(ctx().spi_transport_mode, 0);
}

TEST_F(BerScan, AFailingSetUpIsReturnedAndThePortStillRestored) {
    ASSERT_EQ(kavrel_emu_fault(board, "ftdi_write", 0, 1), 0);
    EXPECT_EQ(step(3), KAVREL_SHORT_WRITE);
    EXPECT_EQ(port_state(kPortA).mode, FT_BITMODE_SYNC_BITBANG);
    EXPECT_EQ(ctx().spi_transport_mode, 0);
}

class ClosedEye : public kavrel::test::EarlierBoardTest {
protected:
    std::string report() const { return (folder.path() / "eye.txt").string(); }
    kavrel::test::TempDir folder;
};

// No checker: every point counts as closed, the optimum falls back to
// phase 0 and the plot starts at phase 17.
TEST_F(ClosedEye, IsReportedWithoutTouchingTheBoard) {
    EXPECT_EQ(KAVREL72BrdCtrl_pattern_checker_EyeQ(5, 0, report().c_str()), 0);
    const std::string text = text_of(report());
    EXPECT_EQ(text.find(" ."), std::string::npos);
    EXPECT_EQ(text.substr(0, 13), "\nPhase    1 1");
    EXPECT_NE(text.find("\nHorizontal Eye Opening Ch 5:  0 phases"), std::string::npos) << text;
    EXPECT_NE(text.find("\nHorizontal Eye Opening Ch 5: 0.00 UI"), std::string::npos);
    EXPECT_NE(text.find("\nOptimum Phase Ch 5         :  0"), std::string::npos);
    EXPECT_NE(text.find("\nVertical Eye Opening Ch 5  :  1 steps"), std::string::npos);
    EXPECT_NE(text.find("\nSampling time per sample     :  0 ms"), std::string::npos);
    EXPECT_EQ(all_written(), std::vector<uint8_t>{});
}

TEST_F(ClosedEye, TakesAsLongAsTheScanWould) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(KAVREL72BrdCtrl_pattern_checker_EyeQ(0, 1, report().c_str()), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(32 * 64 + 32 * 63));
}

TEST_F(ClosedEye, AReportThatCannotBeWrittenIsAFileError) {
    EXPECT_EQ(KAVREL72BrdCtrl_pattern_checker_EyeQ(0, 0, "/no/such/folder/eye.txt"), KAVREL_FILE_ERROR);
    EXPECT_EQ(KAVREL72BrdCtrl_pattern_checker_EyeQ(0, 0, nullptr), KAVREL_BEYOND_LIMITS);
}

}  // namespace
