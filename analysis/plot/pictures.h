// The pictures the C interface draws: spectrum, waveform, capture overview,
// histogram with DNL and INL, heat map.
#pragma once

#include <string>

#include "kavrel/analysis.h"

namespace kavrel::analysis::plot {

void spectrum_picture(const std::string& png, const kavrel_samples& in, int32_t channel,
                      const kavrel_analysis_options& options, const std::string& title);
void waveform_picture(const std::string& png, const kavrel_samples& in, double rate_hz, int64_t first, int64_t count,
                      const std::string& title);
void capture_picture(const std::string& png, const kavrel_samples& in, const kavrel_analysis_options& options,
                     const std::string& title);
void histogram_picture(const std::string& png, const kavrel_histogram_result& histogram, const std::string& title);
void heatmap_picture(const std::string& png, const double* values, int32_t columns, int32_t rows,
                     const kavrel_heatmap_options& options);

}  // namespace kavrel::analysis::plot
