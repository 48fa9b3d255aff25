// The pattern-checker eye scan against the virtual board's synthetic eye.
#include <string>
#include <vector>

#include "diag_fixture.h"
#include "brdctl/diag/diag_state.h"
#include "kavrel/brdctl.h"
#include "support/temp_file.h"

namespace {

using namespace kavrel::test;

constexpr int kPoints = 32 * 64 + 32 * 63;

class PatternCheckerScan : public DiagTest {
protected:
    std::string report_path() const { return (dir.path() / "eye report.txt").string(); }
    // Scans and returns the report.
    std::string scan(int32_t channel, int32_t expected_status = 0) {
        EXPECT_EQ(KAVREL72BrdCtrl_pattern_checker_EyeQ(channel, 0, report_path().c_str()), expected_status);
        return text_of(report_path());
    }
    TempDir dir;
};

// Every point: step, phase, checker mode and start, the upper-half marker,
// the status read, then the counts (errors before bits, low before high).
TEST_F(PatternCheckerScan, MeasuresEveryPointInOrder) {
    eye(2, 16, 12, 24, 24);
    scan(2);
    const auto log = access_log(board);
    const std::vector<RegisterWrite> opening = {
        {0x800440, 2}, {0x80044C, 0}, {0x800450, 1}, {0x800448, 1},  // eye monitor on
        {0x800440, 2}, {0x80044C, 3}, {0x800448, 2},                 // mode read
        {0x800440, 2}, {0x80044C, 3}, {0x800450, 0}, {0x800448, 1},  // upper half
        {0x800440, 2}, {0x80044C, 2}, {0x800450, 0}, {0x800448, 1},  // step 0
        {0x800440, 2}, {0x80044C, 1}, {0x800450, 0}, {0x800448, 1},  // phase 0
        {0x800028, 2}, {0x800020, 1}, {0x46C000, 1}};
    const auto writes = register_writes(board);
    ASSERT_GT(writes.size(), opening.size());
    EXPECT_EQ(std::vector<RegisterWrite>(writes.begin(), writes.begin() + opening.size()), opening);

    // The reads of one point.
    std::vector<uint32_t> first_reads;
    for (const auto& a : log)
        if (!a.write && a.address != 0x800450 && first_reads.size() < 5) first_reads.push_back(a.address);
    EXPECT_EQ(first_reads, (std::vector<uint32_t>{0x800020, 0x800034, 0x800038, 0x80002C, 0x800030}));

    // Phases outer, steps inner; the lower half from step 1, without the marker.
    std::vector<std::pair<uint32_t, uint32_t>> points;
    uint32_t step = 0;
    for (const auto& c : reconfig_commands(board, KAVREL_EMU_RECONFIG_EYE_MONITOR)) {
        if (c.command != 1) continue;
        if (c.offset == 2) step = c.data;
        if (c.offset == 1) points.emplace_back(c.data, step);
    }
    ASSERT_EQ(points.size(), static_cast<size_t>(kPoints));
    EXPECT_EQ(points[1], std::make_pair(0u, 1u));
    EXPECT_EQ(points[64], std::make_pair(1u, 0u));
    EXPECT_EQ(points[32 * 64], std::make_pair(0u, 1u));
    EXPECT_EQ(points.back(), std::make_pair(31u, 63u));

    int starts = 0, markers = 0;
    for (const auto& w : writes) {
        starts += w.address == 0x800020 && w.value == 1;
        markers += w.address == 0x46C000;
    }
    EXPECT_EQ(starts, kPoints);
    EXPECT_EQ(markers, 32 * 64);

    // It ends in the upper half with the eye monitor off, that write last.
    EXPECT_EQ(eyeq_register(board, 2, 3) & 4, 0u);
    EXPECT_EQ(eyeq_register(board, 2, 0), 0u);
    EXPECT_EQ(writes.back(), (RegisterWrite{0x800448, 1}));
}

struct EyeCase {
    const char* name;
    uint32_t channel;
    int64_t centre, width, height, lower_height;
    const char* horizontal;
    const char* ui;
    const char* optimum;
    const char* vertical;
    friend void PrintTo(const EyeCase& c, std::ostream* os) { *os << c.name; }
};

class PatternCheckerEyes : public PatternCheckerScan, public ::testing::WithParamInterface<EyeCase> {};

TEST_P(PatternCheckerEyes, ReportStatesTheOpening) {
    const auto& c = GetParam();
    eye(c.channel, c.centre, c.width, c.height, c.lower_height);
    const std::string report = scan(static_cast<int32_t>(c.channel));
    EXPECT_TRUE(contains(report, c.horizontal)) << report;
    EXPECT_TRUE(contains(report, c.ui)) << report;
    EXPECT_TRUE(contains(report, c.optimum)) << report;
    EXPECT_TRUE(contains(report, c.vertical)) << report;
    EXPECT_TRUE(contains(report, "\nSampling time per sample     :  0 ms")) << report;
    EXPECT_NE(report.back(), '\n');
}

INSTANTIATE_TEST_SUITE_P(
    Synthetic, PatternCheckerEyes,
    ::testing::Values(
        EyeCase{"Centred", 3, 20, 10, 30, 25, "Ch 3: 10 phases", "Ch 3: 0.31 UI", "Optimum Phase Ch 3         : 20",
                "Vertical Eye Opening Ch 3  : 55 steps"},
        // Open at 28..3 across phase 0.
        EyeCase{"AcrossPhaseZero", 7, 0, 8, 4, 6, "Ch 7:  8 phases", "Ch 7: 0.25 UI", "Optimum Phase Ch 7         :  0",
                "Vertical Eye Opening Ch 7  : 10 steps"},
        // Closed: phases 8 and 9 share the lowest error ratio; the first wins.
        EyeCase{"Closed", 12, 9, 0, 5, 5, "Ch 12:  0 phases", "Ch 12: 0.00 UI", "Optimum Phase Ch 12         :  8",
                "Vertical Eye Opening Ch 12  :  0 steps"},
        EyeCase{"FullyOpen", 1, 16, 32, 64, 64, "Ch 1: 32 phases", "Ch 1: 1.00 UI", "Optimum Phase Ch 1         : 16",
                "Vertical Eye Opening Ch 1  : 128 steps"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PatternCheckerScan, PlotCentresTheOptimumPhase) {
    eye(7, 0, 8, 4, 6);
    const std::string report = scan(7);
    EXPECT_EQ(report.substr(0, report.find("\nStep")),
              "\nPhase    1 1 1 2 2 2 2 2 2 2 2 2 2 3 3                     1 1 1 1 1 1 1");
    EXPECT_TRUE(contains(report, "\n 0     : x x x x x x x x x x x . . . . . . . . x x x x x x x x x x x x x\n"));
    // The open phases narrow towards the last open step.
    EXPECT_TRUE(contains(report, "\n 3     : x x x x x x x x x x x x x x . . x x x x x x x x x x x x x x x x\n"));
    EXPECT_TRUE(contains(report, "\n 4     : x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x\n"));
    EXPECT_TRUE(contains(report, "=\n\n15     :"));  // R = 10 / 2 + 10
    EXPECT_TRUE(contains(report, "\n-14    :"));
    EXPECT_FALSE(contains(report, "\n-15    :"));
}

// Points without a result are closed, including L[p][0] of such a phase;
// elsewhere L[p][0] holds the error count of the upper centre-line point.
TEST_F(PatternCheckerScan, PointsWithoutResultAreClosed) {
    eye(4, 16, 12, 24, 24);
    set("eye4_no_result_phases", (int64_t{1} << 2) | (int64_t{1} << 30));
    set("eye_bits_per_point", 1000);
    scan(4);
    const auto& g = kavrel::brdctl::diag_state().checker_grids;
    for (int p : {2, 30}) {
        EXPECT_EQ(g.upper[p][0], 1.0f);
        EXPECT_EQ(g.upper[p][40], 1.0f);
        EXPECT_EQ(g.lower[p][0], 1.0f);
        EXPECT_EQ(g.lower[p][7], 1.0f);
    }
    EXPECT_EQ(g.lower[16][0], 0.0f);
    EXPECT_EQ(g.lower[3][0], 500.0f);       // 7 phases out of the open 10..21: capped at half the bits
    EXPECT_EQ(g.lower[9][0], 1.0f);         // distance 1: one error, stored as a count
    EXPECT_EQ(g.upper[9][0], 1.0f / 1000);  // and as a ratio above
}

TEST_F(PatternCheckerScan, NoResultsAtAllReportPhaseZero) {
    set("eye5_no_result_phases", 0xFFFFFFFF);
    const std::string report = scan(5);
    EXPECT_TRUE(contains(report, "Horizontal Eye Opening Ch 5:  0 phases"));
    EXPECT_TRUE(contains(report, "Optimum Phase Ch 5         :  0"));
    EXPECT_TRUE(contains(report, "Vertical Eye Opening Ch 5  :  0 steps"));
    EXPECT_EQ(report.substr(0, 20), "\nPhase    1 1 1 2 2 ");  // starts at phase 17
}

TEST_F(PatternCheckerScan, ReportThatCannotBeCreatedStillSwitchesTheMonitorOff) {
    const std::string missing = (dir.path() / "missing" / "eye.txt").string();
    EXPECT_EQ(KAVREL72BrdCtrl_pattern_checker_EyeQ(6, 0, missing.c_str()), KAVREL_FILE_ERROR);
    EXPECT_EQ(eyeq_register(board, 6, 0), 0u);
    EXPECT_EQ(eyeq_register(board, 6, 3) & 4, 0u);
}

// Earlier failures are not examined; the last write's status is the result.
TEST_F(PatternCheckerScan, ResultIsTheLastWritesStatus) {
    scan(6);
    const auto writes = static_cast<uint32_t>(register_writes(board).size());
    clear_logs();
    ASSERT_EQ(kavrel_emu_fault(board, "register_write", 0, 1), 0);
    scan(6);
    ASSERT_EQ(kavrel_emu_fault(board, "register_write", writes - 1, 1), 0);
    scan(6, HOSTLINK_WRITE_FAILED);
}

TEST_F(PatternCheckerScan, NullReportPathDoesNothing) {
    EXPECT_EQ(KAVREL72BrdCtrl_pattern_checker_EyeQ(6, 0, nullptr), KAVREL_BEYOND_LIMITS);
    EXPECT_TRUE(access_log(board).empty());
}

}  // namespace
