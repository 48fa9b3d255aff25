// Panels shared by the pictures.
#pragma once

#include <string>

#include "analysis/plot/canvas.h"
#include "kavrel/analysis.h"

namespace kavrel::analysis::plot {

struct Box {
    double x, y, w, h;
};

// Spectrum of one channel with its tones marked and metrics written (or a
// note when there is no tone).
void spectrum_panel(Picture& picture, const Box& box, const kavrel_samples& in, int32_t channel,
                    const kavrel_analysis_options& options, const std::string& title);
// Samples first .. first+count of every channel (channel < 0) or one.
void waveform_panel(Picture& picture, const Box& box, const kavrel_samples& in, int32_t channel, double rate_hz,
                    int64_t first, int64_t count, const std::string& title);

}  // namespace kavrel::analysis::plot
