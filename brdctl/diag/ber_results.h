// The result block of the BER eye scans of both board builds: one 16-byte
// record per point, record p x 64 + s for phase p and step s, holding that
// point's error count and compared-bit count. Each build's scan engine
// stores the two counts in its own layout.
#pragma once

#include <cstdint>

#include "brdctl/diag/eye_grids.h"

namespace kavrel::brdctl {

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
