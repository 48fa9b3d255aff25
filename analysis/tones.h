// Coherent tones: a whole, odd number of cycles co-prime with the record
// length, so every tone sits in one bin and every sample phase is distinct.
#pragma once

#include <cstdint>
#include <vector>

#include "kavrel/analysis.h"

namespace kavrel::analysis {

// The coherent bin nearest hz: odd, co-prime with n, 0 < k < n/2.
int64_t coherent_bin(double hz, double rate_hz, int64_t n);

// The tones' sum, in LSB, before quantisation; used_hz gets the frequencies.
std::vector<double> tone_sum(const std::vector<double>& hz, double rate_hz, int64_t n, double amplitude_dbfs,
                             int32_t bits, std::vector<double>& used_hz);

// tone_sum rounded to `bits` in `code`, written as `type`.
void synthesize(const std::vector<double>& hz, double rate_hz, int64_t n, double amplitude_dbfs, int32_t bits,
                kavrel_code code, kavrel_sample_type type, void* out, std::vector<double>& used_hz);

}  // namespace kavrel::analysis
