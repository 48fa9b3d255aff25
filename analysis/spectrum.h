// One-sided power spectrum relative to a full-scale sine: the bins of a
// full-scale tone sum to 1, noise bins sum to the noise power over FS^2/2.
#pragma once

#include <cstdint>
#include <vector>

#include "kavrel/analysis.h"

namespace kavrel::analysis {

// Full scale of an N-bit converter: 2^(N-1).
double full_scale(int32_t bits);

// Bins 0 .. n/2 of the windowed channel. Fails for fewer than 2 samples and
// for NaN or infinite values.
std::vector<double> power_spectrum(const kavrel_samples& in, int32_t channel, int32_t bits, kavrel_window window);

}  // namespace kavrel::analysis
