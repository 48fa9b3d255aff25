// The BER-based eye scan, step by step, against the virtual board's BERB
// engine and synthetic eye.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "brdctl/diag/diag_state.h"
#include "diag_fixture.h"
#include "kavrel/brdctl.h"
#include "support/temp_file.h"

namespace {

using namespace kavrel::test;

class BerbScan : public DiagTest {
protected:
    void SetUp() override {
        DiagTest::SetUp();
        eye(5, 20, 10, 30, 25);
    }
    int32_t step(int32_t n, int32_t channel = 5, double dwell = 1.0) {
        return KAVREL72BrdCtrl_BERB_EyeQ(channel, dwell, folder().c_str(), n);
    }
    // Steps 1 to 5, polling until the engine has finished each half.
    void full_scan(int32_t channel = 5) {
        ASSERT_EQ(step(1, channel), 0);
        while (step(2, channel) == 0) {}
        ASSERT_EQ(step(3, channel), 0);
        while (step(4, channel) == 0) {}
        ASSERT_EQ(step(5, channel), 0);
    }
    std::string folder() const { return dir.path().string(); }
    std::string plot() const { return text_of((dir.path() / "EyeQ Plot.txt").string()); }
    std::string data() const { return text_of((dir.path() / "berdata.txt").string()); }
    const kavrel::brdctl::EyeGrids& grids() { return kavrel::brdctl::diag_state().ber_grids; }

    TempDir dir;
};

struct DwellCase {
    double dwell;
    uint32_t low, high;
};

TEST_F(BerbScan, StartSetsUpMonitorAndEngine) {
    const DwellCase cases[] = {{0.5, 50, 0}, {2.999, 299, 0}, {-0.5, 0xFFFFFFCE, 0xFFFFFFFF}, {0.0, 0, 0}};
    for (const auto& c : cases) {
        clear_logs();
        EXPECT_EQ(step(1, 5, c.dwell), 0);
        const std::vector<RegisterWrite> expected = {
            {0x800440, 5}, {0x80044C, 0}, {0x800450, 7}, {0x800448, 1},  // eye monitor on for the BERB
            {0x800440, 5}, {0x80044C, 3}, {0x800448, 2},                 // mode read
            {0x800440, 5}, {0x80044C, 3}, {0x800450, 0}, {0x800448, 1},  // upper half
            {0x93C008, c.low}, {0x93C00C, c.high}, {0x93C004, 0x400800}, {0x93C000, 0x14}, {0x93C000, 0x15}};
        EXPECT_EQ(register_writes(board), expected) << c.dwell;
    }
}

TEST_F(BerbScan, StartCreatesBothReportsEmpty) {
    TempDir other;
    const auto stale = other.write("berdata.txt", {'o', 'l', 'd'});
    ASSERT_EQ(KAVREL72BrdCtrl_BERB_EyeQ(0, 1.0, other.path().c_str(), 1), 0);
    EXPECT_TRUE(text_of(stale).empty());
    EXPECT_TRUE(std::filesystem::exists(other.path() / "EyeQ Plot.txt"));
    EXPECT_TRUE(text_of((other.path() / "EyeQ Plot.txt").string()).empty());
}

TEST_F(BerbScan, WaitStepsReturnTheFinishedBit) {
    set("berb_done_after_polls", 2);
    ASSERT_EQ(step(1), 0);
    clear_logs();
    EXPECT_EQ(step(2), 0);
    EXPECT_EQ(step(2), 0);
    EXPECT_EQ(step(2), 1);
    EXPECT_EQ(step(4), 1);
    EXPECT_EQ(read_addresses(board), std::vector<uint32_t>(4, 0x93C000));
    EXPECT_TRUE(register_writes(board).empty());
}

// Step 3: the block in two reads of 16384 bytes, then the lower half and a
// new start.
TEST_F(BerbScan, ReadsTheUpperHalfAndStartsTheLower) {
    ASSERT_EQ(step(1), 0);
    clear_logs();
    ASSERT_EQ(step(3), 0);
    std::vector<std::pair<uint32_t, uint32_t>> reads;
    for (const auto& a : access_log(board))
        if (!a.write) reads.emplace_back(a.address, a.length);
    EXPECT_EQ(reads, (std::vector<std::pair<uint32_t, uint32_t>>{{0x900000, 16384}, {0x904000, 16384}, {0x800450, 4}}));
    EXPECT_EQ(register_writes(board),
              (std::vector<RegisterWrite>{{0x800440, 5}, {0x80044C, 3}, {0x800448, 2},
                                          {0x800440, 5}, {0x80044C, 3}, {0x800450, 4}, {0x800448, 1},
                                          {0x93C000, 0x14}, {0x93C000, 0x15}}));
}

TEST_F(BerbScan, ReportsTheSyntheticEye) {
    full_scan();
    const std::string report = plot();
    EXPECT_TRUE(contains(report, "\nHorizontal Eye Opening Ch 5: 10 phases")) << report;
    EXPECT_TRUE(contains(report, "\nHorizontal Eye Opening Ch 5: 0.31 UI"));
    EXPECT_TRUE(contains(report, "\nOptimum Phase Ch 5         : 20"));
    // Upper 0..29, lower 1..24, and the lower step 0 that is never measured.
    EXPECT_TRUE(contains(report, "\nVertical Eye Opening Ch 5  : 55 steps"));
    EXPECT_EQ(report.substr(report.size() - 38), "\nVertical Eye Opening Ch 5  : 55 steps");
    EXPECT_EQ(report.substr(0, 10), "\nPhase    ");
    EXPECT_TRUE(contains(report, "=\n\n63     :"));
    EXPECT_TRUE(contains(report, "\n-63    :"));

    const auto lines = lines_of(data());
    ASSERT_EQ(lines.size(), 127u);
    for (const auto& line : lines) EXPECT_EQ(std::count(line.begin(), line.end(), ','), 31);
    // Upper step 63, column 31 (phase 4): far outside, half the bits in error.
    EXPECT_EQ(lines[0].substr(lines[0].size() - 9), ",0.500000");
    // Upper step 0: the optimum in column 15, tiny ratios next to the opening
    // still print as zero here.
    EXPECT_EQ(lines[63].substr(0, 8), "0.500000");
    EXPECT_NE(lines[63].find("0.000000,0.000000,0.000000"), std::string::npos);
    EXPECT_EQ(eyeq_register(board, 5, 0), 0u);
    EXPECT_EQ(eyeq_register(board, 5, 3) & 4, 0u);
}

// Records hold 64-bit counts in two words each, low word first.
TEST_F(BerbScan, CountsUseBothWords) {
    set("eye_bits_per_point", int64_t{1} << 40);
    full_scan();
    // Ten steps beyond the opening: 2^36 errors.
    EXPECT_EQ(grids().upper[20][39], 0.0625f);
    EXPECT_EQ(grids().lower[20][34], 0.0625f);
    EXPECT_EQ(grids().upper[20][29], 0.0f);
    EXPECT_EQ(grids().lower[20][24], 0.0f);
    EXPECT_EQ(grids().upper[20][30], std::ldexp(1.0f, -40));
    EXPECT_EQ(grids().lower[20][0], 0.0f);  // never written
}

TEST_F(BerbScan, GridsAreKeptBetweenCalls) {
    // Step 5 alone right after load analyses all-zero grids: a fully open eye.
    EXPECT_EQ(step(5, 0), 0);
    EXPECT_TRUE(contains(plot(), "\nHorizontal Eye Opening Ch 0: 32 phases"));
    EXPECT_TRUE(contains(plot(), "\nVertical Eye Opening Ch 0  : 128 steps"));

    full_scan();
    const std::string first = plot();
    ASSERT_EQ(step(5), 0);
    EXPECT_EQ(plot(), first);
}

// A block read that fails ends the step with its status: no grid changes,
// no report is written, and the eye monitor is off as after a finished scan.
TEST_F(BerbScan, AFailedBlockReadEndsTheStepAndChangesNoGrid) {
    full_scan();
    const auto before = grids();
    for (const int32_t failing_step : {3, 5}) {
        ASSERT_EQ(step(1), 0);
        while (step(2) == 0) {}
        if (failing_step == 5) {
            ASSERT_EQ(step(3), 0);
            while (step(4) == 0) {}
        }
        ASSERT_EQ(kavrel_emu_fault(board, "register_read", 1, 1), 0);  // the second 16384 bytes
        EXPECT_EQ(step(failing_step), HOSTLINK_READ_FAILED);
        if (failing_step == 3) {
            EXPECT_EQ(std::memcmp(grids().upper, before.upper, sizeof before.upper), 0);
        }
        EXPECT_EQ(std::memcmp(grids().lower, before.lower, sizeof before.lower), 0);
        EXPECT_EQ(plot(), "");  // still empty from step 1
        EXPECT_EQ(data(), "");
        EXPECT_EQ(eyeq_register(board, 5, 0), 0u);
    }
}

// Any failing access of a step is its result; the eye monitor's command is
// not issued for a channel word that did not arrive.
TEST_F(BerbScan, AFailedWriteEndsTheStepAndTheMonitorGoesOff) {
    clear_logs();
    ASSERT_EQ(kavrel_emu_fault(board, "register_write", 0, 1), 0);  // the channel word of the first command
    EXPECT_EQ(step(1), HOSTLINK_WRITE_FAILED);
    EXPECT_EQ(eyeq_register(board, 5, 0), 0u);
    uint32_t other = 0;
    EXPECT_EQ(kavrel_emu_reconfig_value(board, KAVREL_EMU_RECONFIG_EYE_MONITOR, 0, 0, &other), -1);  // untouched
    ASSERT_EQ(step(1), 0);
    ASSERT_EQ(kavrel_emu_fault(board, "register_read", 0, 1), 0);
    EXPECT_EQ(step(2), HOSTLINK_READ_FAILED);  // neither 0 nor 1
}

TEST_F(BerbScan, RefusedArgumentsDoNothing) {
    const std::string long_folder(186, 'f');
    const struct {
        int32_t channel;
        double dwell;
        const char* folder;
        int32_t step;
    } cases[] = {{-1, 1.0, "x", 1}, {8, 1.0, "x", 2},  {8, 1.0, "x", 5},
                 {0, 1.0, nullptr, 1}, {0, 1.0, nullptr, 2}, {0, 1.0, long_folder.c_str(), 1},
                 {0, 1.0, "x", 0},  {0, 1.0, "x", 6},  {0, std::numeric_limits<double>::quiet_NaN(), "x", 1},
                 {0, 3e7, "x", 1}, {0, -3e7, "x", 1}};
    const std::string sub = (dir.path() / "x").string();
    std::filesystem::create_directory(sub);
    for (const auto& c : cases) {
        const char* f = c.folder && std::string(c.folder) == "x" ? sub.c_str() : c.folder;
        EXPECT_EQ(KAVREL72BrdCtrl_BERB_EyeQ(c.channel, c.dwell, f, c.step), KAVREL_BEYOND_LIMITS)
            << c.channel << " " << c.dwell << " " << c.step;
        EXPECT_TRUE(access_log(board).empty());
        EXPECT_TRUE(std::filesystem::is_empty(sub));
    }
    // The dwell matters at the start only.
    EXPECT_EQ(KAVREL72BrdCtrl_BERB_EyeQ(0, std::numeric_limits<double>::quiet_NaN(), sub.c_str(), 3), 0);
}

TEST_F(BerbScan, FolderOf185CharactersIsAccepted) {
    const std::string base = folder() + "/";
    const auto longest = std::filesystem::path(base + std::string(185 - base.size(), 'd'));
    ASSERT_EQ(longest.string().size(), 185u);
    std::filesystem::create_directory(longest);
    EXPECT_EQ(KAVREL72BrdCtrl_BERB_EyeQ(1, 1.0, longest.c_str(), 1), 0);
    EXPECT_TRUE(std::filesystem::exists(longest / "EyeQ Plot.txt"));
}

TEST_F(BerbScan, ReportsThatCannotBeCreated) {
    const std::string missing = folder() + "/missing";
    EXPECT_EQ(KAVREL72BrdCtrl_BERB_EyeQ(5, 1.0, missing.c_str(), 1), KAVREL_FILE_ERROR);
    EXPECT_TRUE(access_log(board).empty());

    ASSERT_EQ(step(1), 0);
    EXPECT_EQ(KAVREL72BrdCtrl_BERB_EyeQ(5, 1.0, missing.c_str(), 5), KAVREL_FILE_ERROR);
    EXPECT_EQ(eyeq_register(board, 5, 0), 0u);  // switched off all the same
    EXPECT_EQ(eyeq_register(board, 5, 3) & 4, 0u);
}

}  // namespace
