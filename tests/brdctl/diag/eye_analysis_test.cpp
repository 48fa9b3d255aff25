// Openings, optimum phase and plot start of a measured eye.
#include <gtest/gtest.h>

#include "brdctl/diag/eye_analysis.h"
#include "eye_grid_builder.h"

namespace {

using kavrel::brdctl::analyse_eye;
using kavrel::brdctl::EyeResults;
using namespace kavrel::test;

TEST(EyeAnalysis, OpenRegionAcrossPhaseZeroCentresOnItsMiddle) {
    // Open at 28..31 and 0..3: the edge is found at 28 (no wrap from 31 to 0).
    const auto g = GridBuilder().centre_open({28, 29, 30, 31, 0, 1, 2, 3}).g;
    const EyeResults r = analyse_eye(g);
    EXPECT_EQ(r.horizontal_phases, 8);
    EXPECT_FLOAT_EQ(r.horizontal_ui, 0.25f);
    EXPECT_EQ(r.optimum_phase, 0);  // 28 + 4 - 32
    EXPECT_EQ(r.start_phase, 17);
}

TEST(EyeAnalysis, LastRisingEdgeWins) {
    // Two open regions, 2..4 and 10..11: the edge is 10, X = 10 + 5 / 2.
    const EyeResults r = analyse_eye(GridBuilder().centre_open({2, 3, 4, 10, 11}).g);
    EXPECT_EQ(r.horizontal_phases, 5);
    EXPECT_EQ(r.optimum_phase, 12);
    EXPECT_EQ(r.start_phase, 29);
}

TEST(EyeAnalysis, OpenFromPhaseZeroHasItsEdgeAtZero) {
    const EyeResults r = analyse_eye(GridBuilder().centre_open({0, 1, 2, 3, 4, 5}).g);
    EXPECT_EQ(r.optimum_phase, 3);
    EXPECT_EQ(r.start_phase, 20);
}

TEST(EyeAnalysis, ClosedEyeTakesTheFirstLowestCentreValue) {
    auto b = GridBuilder();
    b.g.upper[9][0] = 0.25f;
    b.g.upper[5][0] = 0.125f;
    b.g.upper[21][0] = 0.125f;
    const EyeResults r = analyse_eye(b.g);
    EXPECT_EQ(r.horizontal_phases, 0);
    EXPECT_EQ(r.optimum_phase, 5);
    EXPECT_EQ(r.start_phase, 22);
}

TEST(EyeAnalysis, NoResultsAtAllGivePhaseZero) {
    const EyeResults r = analyse_eye(GridBuilder().g);
    EXPECT_EQ(r.horizontal_phases, 0);
    EXPECT_EQ(r.optimum_phase, 0);
    EXPECT_EQ(r.start_phase, 17);
    EXPECT_EQ(r.vertical_steps, 0);
    EXPECT_EQ(r.row_bound, 10);
}

TEST(EyeAnalysis, FullyOpenColumnCountsBothHalvesAndStepZeroOfTheLower) {
    auto b = GridBuilder().centre_open({14, 15, 16, 17});  // X = 14 + 2
    b.upper(16, 0, 63, 0.0f).lower(16, 0, 63, 0.0f);
    const EyeResults r = analyse_eye(b.g);
    EXPECT_EQ(r.optimum_phase, 16);
    EXPECT_EQ(r.vertical_steps, 128);
    EXPECT_EQ(r.row_bound, 74);

    // A small error ratio is not open; nor is an error count in L[X][0].
    b.g.upper[16][40] = 1e-9f;
    b.g.lower[16][0] = 3.0f;
    EXPECT_EQ(analyse_eye(b.g).vertical_steps, 126);
}

TEST(EyeAnalysis, InfiniteRatioIsClosed) {
    auto b = GridBuilder().centre_open({0, 1, 2, 3, 4, 5, 6, 7});
    b.g.upper[3][0] = kavrel::brdctl::error_ratio(5, 0);
    const EyeResults r = analyse_eye(b.g);
    EXPECT_EQ(r.horizontal_phases, 7);
    EXPECT_EQ(r.optimum_phase, 7);  // the last edge is at 4: 4 + 7 / 2
}

}  // namespace
