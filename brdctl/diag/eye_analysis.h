// Openings and optimum sampling phase of a measured eye.
#pragma once

#include <cstdint>

#include "brdctl/diag/eye_grids.h"

namespace kavrel::brdctl {

struct EyeResults {
    int32_t horizontal_phases;  // open phases on the centre line
    float horizontal_ui;        // the same in unit intervals
    int32_t optimum_phase;      // 0..31
    int32_t start_phase;        // phase of plot column 0: the optimum stands in column 15
    int32_t vertical_steps;     // open cells of the optimum phase, both halves
    int32_t row_bound;          // first row of the pattern-checker plot
};

EyeResults analyse_eye(const EyeGrids& grids);

}  // namespace kavrel::brdctl
