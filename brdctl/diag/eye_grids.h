// The data of an eye scan: the two grids of error ratios per sampling phase
// and vertical step, for the upper half (positive steps) and the lower half
// (negative steps) of the eye; and the result block of the BER eye scans:
// one 16-byte record per point, record p x 64 + s for phase p and step s,
// holding that point's error count and compared-bit count (each build's scan
// engine stores the two counts in its own layout). Shared by both eye scans
// of both board builds.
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

inline constexpr int32_t kBerChannels = 8;  // channel index i is logical channel i
inline constexpr uint32_t kBerRecordBytes = 16;
inline constexpr uint32_t kBerResultBytes = kEyePhases * kEyeSteps * kBerRecordBytes;

struct BerCounts {
    uint64_t errors;
    uint64_t bits;
};

// grid[p][s] is the error ratio of record p x 64 + s, for every phase and
// the steps from first_step on; read_counts(record) gives a record's counts.
template <class ReadCounts>
void fill_ber_grid(const uint8_t* results, float (&grid)[kEyePhases][kEyeSteps], int first_step,
                   ReadCounts read_counts) {
    for (int p = 0; p < kEyePhases; ++p)
        for (int s = first_step; s < kEyeSteps; ++s) {
            const BerCounts c = read_counts(results + static_cast<uint32_t>(p * kEyeSteps + s) * kBerRecordBytes);
            grid[p][s] = error_ratio(c.errors, c.bits);
        }
}

}  // namespace kavrel::brdctl
