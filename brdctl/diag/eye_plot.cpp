/*
 * Renders measured eye grids as text, either as a plot with a phase header and summary lines or as
 * a table of numbers. plot_rows picks the vertical range, for_each_row walks it from the top of
 * the upper half to the bottom of the lower one, and column_phase rotates the columns to begin at
 * the start phase. Both outputs go through these helpers, so a table value sits at the same row
 * and column as its mark in the BER plot.
 */
#include "brdctl/diag/eye_plot.h"

#include <algorithm>

namespace kavrel::brdctl {

namespace {

constexpr int kLastStep = kEyeSteps - 1;

// The phase axis is circular: with start_phase 30, columns 0, 1 and 2 show phases 30, 31 and 0.
// The start phase must not be negative, as % would then give a negative index.
int column_phase(const EyeResults& results, int column) { return (results.start_phase + column) % kEyePhases; }

// Each result is two characters wide, like the units digits and the cell marks, so the columns
// line up.
const char* tens_cell(int phase, PlotVariant variant) {
    if (phase < 10) return variant == PlotVariant::ber ? " 0" : "  ";
    if (phase < 20) return " 1";
    if (phase < 30) return " 2";
    return " 3";
}

using Grid = float[kEyePhases][kEyeSteps];

// Calls f(grid, is_lower, step) for every row in plot order.
template <class F>
void for_each_row(const EyeGrids& grids, const PlotRows& rows, F&& f) {
    for (int r = rows.upper_top; r >= 0; --r) f(grids.upper, false, r);
    // The lower half begins at step 1 because step 0 is the centre line, already printed from the
    // upper grid.
    for (int r = 1; r <= rows.lower_last; ++r) f(grids.lower, true, r);
}

}  // namespace

PlotRows plot_rows(PlotVariant variant, const EyeResults& results) {
    if (variant == PlotVariant::ber) return {kLastStep, kLastStep};
    // A row bound of 20 shows upper steps 20 to 0 and lower steps 1 to 19; a bound of 70 is cut to
    // 63 in both halves.
    return {std::min(results.row_bound, kLastStep), std::min(results.row_bound - 1, kLastStep)};
}

void plot_eye(std::FILE* report, const EyeGrids& grids, const EyeResults& results, int32_t channel,
              PlotVariant variant, int32_t sample_time_ms) {
    std::fputs("\nPhase   ", report);
    for (int k = 0; k < kEyePhases; ++k) std::fputs(tens_cell(column_phase(results, k), variant), report);
    std::fputs("\nStep    ", report);
    for (int k = 0; k < kEyePhases; ++k) std::fprintf(report, "%2d", column_phase(results, k) % 10);
    std::fputs("\n========================================================================\n", report);

    for_each_row(grids, plot_rows(variant, results), [&](const Grid& grid, bool lower, int step) {
        if (lower)
            std::fprintf(report, "\n-%2d    :", step);
        else
            std::fprintf(report, "\n%2d     :", step);
        // The comparison is exact: a cell prints as a dot only if it equals kOpenCell, and a ratio
        // however close to it prints as x.
        for (int k = 0; k < kEyePhases; ++k)
            std::fputs(grid[column_phase(results, k)][step] == kOpenCell ? " ." : " x", report);
    });

    std::fputs("\n", report);
    std::fprintf(report, "\nHorizontal Eye Opening Ch %1d: %2d phases", channel, results.horizontal_phases);
    std::fprintf(report, "\nHorizontal Eye Opening Ch %1d: %.2f UI", channel,
                 static_cast<double>(results.horizontal_ui));
    std::fprintf(report, "\nOptimum Phase Ch %1d         : %2d", channel, results.optimum_phase);
    std::fprintf(report, "\nVertical Eye Opening Ch %1d  : %2d steps", channel, results.vertical_steps);
    if (variant == PlotVariant::pattern_checker)
        std::fprintf(report, "\nSampling time per sample     : %2d ms", sample_time_ms);
}

void write_ber_data(std::FILE* out, const EyeGrids& grids, const EyeResults& results) {
    for_each_row(grids, plot_rows(PlotVariant::ber, results), [&](const Grid& grid, bool, int step) {
        for (int k = 0; k < kEyePhases; ++k) {
            const double value = grid[column_phase(results, k)][step];
            // The last column ends the line instead of adding a comma, so no row has an empty
            // trailing field.
            if (k + 1 < kEyePhases)
                std::fprintf(out, "%f%s", value, ",");
            else
                std::fprintf(out, "%f\n", value);
        }
    });
}

}  // namespace kavrel::brdctl
