/*
 * Reduces the two grids of an eye scan to its openings and best sampling phase. Passes over the
 * centre line, step 0 of the upper half, give the number of open phases, a fallback phase and the
 * left edge of the opening. The optimum follows from these and then selects the column whose open
 * cells give the vertical opening.
 */
#include "brdctl/diag/eye_analysis.h"

namespace kavrel::brdctl {

namespace {

constexpr int kOptimumColumn = 15;
constexpr float kUnitIntervalPerPhase = 0.03125f;

int count_open(const float (&column)[kEyeSteps]) {
    int n = 0;
    for (float cell : column)
        if (cell == kOpenCell) ++n;
    return n;
}

}  // namespace

EyeResults analyse_eye(const EyeGrids& grids) {
    const auto centre = [&](int p) { return grids.upper[p][0]; };

    int open_phases = 0;
    for (int p = 0; p < kEyePhases; ++p)
        if (centre(p) == kOpenCell) ++open_phases;

    // The first of equal minima wins; nothing below 1.0 keeps phase 0.
    float lowest = kNoResultCell;
    int lowest_phase = 0;
    for (int p = 0; p < kEyePhases; ++p)
        if (centre(p) < lowest) {
            lowest = centre(p);
            lowest_phase = p;
        }

    // The last phase where the centre line turns open; no wrap from 31 to 0.
    int left_edge = 0;
    for (int p = 1; p < kEyePhases; ++p)
        if (centre(p - 1) != centre(p) && centre(p) == kOpenCell) left_edge = p;

    // Open phases 28 to 31 and 0 to 5 give edge 28 and count 10, so 33, which wraps to phase 1.
    // The sum is at most 31 + 16, so one subtraction is enough.
    int optimum = open_phases != 0 ? left_edge + open_phases / 2 : lowest_phase;
    if (optimum >= kEyePhases) optimum -= kEyePhases;

    EyeResults r{};
    r.horizontal_phases = open_phases;
    r.horizontal_ui = static_cast<float>(open_phases) * kUnitIntervalPerPhase;
    r.optimum_phase = optimum;
    // The remainder can be negative, hence the added 32: optimum 1 gives -14, then 18.
    r.start_phase = ((optimum - kOptimumColumn) % kEyePhases + kEyePhases) % kEyePhases;
    r.vertical_steps = count_open(grids.upper[optimum]) + count_open(grids.lower[optimum]);
    r.row_bound = r.vertical_steps / 2 + 10;
    return r;
}

}  // namespace kavrel::brdctl
