// Analysis windows, scaled so the mean of their squares is 1: a full-scale
// sine's bins then sum to 0 dBFS and noise keeps its power, whatever the window.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "kavrel/analysis.h"

namespace kavrel::analysis {

bool valid_window(kavrel_window window);
std::string_view window_name(kavrel_window window);
// False for an unknown name.
bool window_from_name(std::string_view name, kavrel_window& window);
int32_t default_ssb(kavrel_window window);

std::vector<double> make_window(kavrel_window window, size_t n);
// The same coefficients, made once per (window, n) and shared.
std::shared_ptr<const std::vector<double>> cached_window(kavrel_window window, size_t n);

// Equivalent noise bandwidth in bins: what a tone's peak bin lacks of its
// total power (1 for rect, about 2 for blackman-harris).
double noise_bandwidth_bins(kavrel_window window);

}  // namespace kavrel::analysis
