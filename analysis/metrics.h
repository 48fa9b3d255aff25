// Converter metrics from a one-sided power spectrum (analysis/spectrum.h).
#pragma once

#include <cstddef>
#include <vector>

#include "kavrel/analysis.h"

namespace kavrel::analysis {

// Checks the options (bits, window, harmonics, rate, a given tone inside the band).
void check_options(const kavrel_analysis_options& options);

// Metrics of a spectrum of n samples (power.size() == n/2 + 1). Fails with
// NO_TONE when no component stands 10 dB above the mean noise bin.
kavrel_analysis_result metrics_from_spectrum(const std::vector<double>& power, size_t n,
                                             const kavrel_analysis_options& options);

// 10 log10(ratio), held to -400 .. 400 dB so no infinity reaches a caller.
double decibels(double ratio);

}  // namespace kavrel::analysis
