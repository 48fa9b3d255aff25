// Code-density (histogram) test of a sine capture: the transition levels
// follow from the cumulative histogram through the sine's arcsine law, so
// the sine's amplitude and offset cancel out of DNL and INL.
#pragma once

#include <cstdint>
#include <vector>

#include "kavrel/analysis.h"

namespace kavrel::analysis {

struct Histogram {
    int32_t bits = 0;
    int64_t first_code = 0;
    std::vector<int64_t> counts;
    std::vector<double> dnl;
    std::vector<double> inl;
    std::vector<int64_t> missing;
};

Histogram code_density(const kavrel_samples& in, int32_t channel, int32_t bits);

// A C caller's copy (released with kavrel_histogram_free).
kavrel_histogram_result* to_c_result(const Histogram& h);
void free_c_result(kavrel_histogram_result* result);

}  // namespace kavrel::analysis
