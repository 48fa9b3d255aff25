// Hand-made eye grids for the analysis and report tests.
#pragma once

#include <initializer_list>

#include "brdctl/diag/eye_grids.h"

namespace kavrel::test {

// Every cell closed (no result), then the given cells set.
struct GridBuilder {
    brdctl::EyeGrids g;

    GridBuilder() {
        for (auto& column : g.upper)
            for (float& cell : column) cell = brdctl::kNoResultCell;
        for (auto& column : g.lower)
            for (float& cell : column) cell = brdctl::kNoResultCell;
    }
    // Centre line (upper step 0) open at these phases.
    GridBuilder& centre_open(std::initializer_list<int> phases) {
        for (int p : phases) g.upper[p][0] = 0.0f;
        return *this;
    }
    GridBuilder& upper(int phase, int first_step, int last_step, float value) {
        for (int s = first_step; s <= last_step; ++s) g.upper[phase][s] = value;
        return *this;
    }
    GridBuilder& lower(int phase, int first_step, int last_step, float value) {
        for (int s = first_step; s <= last_step; ++s) g.lower[phase][s] = value;
        return *this;
    }
};

}  // namespace kavrel::test
