// The text plot of a measured eye with its summary lines, and the BER
// scan's table of cell values in the same layout. Both write to a stream the
// caller opened (text mode) and leave checking it to the caller.
#pragma once

#include <cstdint>
#include <cstdio>

#include "brdctl/diag/eye_analysis.h"
#include "brdctl/diag/eye_grids.h"

namespace kavrel::brdctl {

enum class PlotVariant { pattern_checker, ber };

// Rows shown: upper steps upper_top down to 0, then lower steps 1 up to
// lower_last. The pattern-checker plot runs from its row bound but never
// beyond step 63, the last step the grids hold.
struct PlotRows {
    int upper_top;
    int lower_last;
};
PlotRows plot_rows(PlotVariant variant, const EyeResults& results);

// sample_time_ms is printed by the pattern-checker variant only.
void plot_eye(std::FILE* report, const EyeGrids& grids, const EyeResults& results, int32_t channel,
              PlotVariant variant, int32_t sample_time_ms);

// One line of 32 comma-separated "%f" values per row of the BER plot (127
// lines), columns in plot order.
void write_ber_data(std::FILE* out, const EyeGrids& grids, const EyeResults& results);

}  // namespace kavrel::brdctl
