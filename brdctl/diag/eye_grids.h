// The two grids of an eye scan: error ratios per sampling phase and vertical
// step, for the upper half (positive steps) and the lower half (negative
// steps) of the eye. Shared by both eye scans of both board builds.
#pragma once

#include <cstdint>

namespace kavrel::brdctl {

inline constexpr int kEyePhases = 32;  // one unit interval
inline constexpr int kEyeSteps = 64;

// A cell value: 0.0 no error seen (open), a positive ratio errors seen,
// 1.0 no result at that point (closed).
inline constexpr float kOpenCell = 0.0f;
inline constexpr float kNoResultCell = 1.0f;

struct EyeGrids {
    float upper[kEyePhases][kEyeSteps];
    float lower[kEyePhases][kEyeSteps];
};

// Errors over compared bits in single precision; 0.0 without errors. Errors
// with no compared bits give an infinite ratio, which counts as closed.
inline float error_ratio(uint64_t errors, uint64_t bits) {
    if (errors == 0) return kOpenCell;
    return static_cast<float>(errors) / static_cast<float>(bits);
}

}  // namespace kavrel::brdctl
