// Test signals built here from their closed form, independent of the
// library's own tone synthesis: sines, harmonics, spurs, Gaussian noise,
// and an ideal quantiser.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "kavrel/analysis.h"

namespace kavrel::test {

struct Component {
    double cycles;     // cycles in the record (frequency in bins)
    double amplitude;  // peak, in LSB
    double phase = 0;  // radians
};

inline std::vector<double> sum_of(const std::vector<Component>& parts, size_t n) {
    std::vector<double> x(n, 0.0);
    for (const Component& c : parts)
        for (size_t i = 0; i < n; ++i)
            x[i] += c.amplitude *
                    std::sin(2 * std::numbers::pi * c.cycles * static_cast<double>(i) / static_cast<double>(n) + c.phase);
    return x;
}

inline void add_noise(std::vector<double>& x, double sigma, unsigned seed) {
    std::mt19937_64 random(seed);
    std::normal_distribution<double> gauss(0, sigma);
    for (double& v : x) v += gauss(random);
}

// Round to the nearest code of a `bits` converter, clipped to its range.
inline std::vector<int32_t> quantise(const std::vector<double>& x, int bits) {
    const double fs = std::ldexp(1.0, bits - 1);
    std::vector<int32_t> q(x.size());
    for (size_t i = 0; i < x.size(); ++i) q[i] = static_cast<int32_t>(std::clamp(std::nearbyint(x[i]), -fs, fs - 1));
    return q;
}

inline double full_scale(int bits) { return std::ldexp(1.0, bits - 1); }

inline kavrel_samples block(const std::vector<int32_t>& x) {
    return {x.data(), KAVREL_SAMPLE_I32, static_cast<int64_t>(x.size()), 1, KAVREL_LAYOUT_PLANAR};
}
inline kavrel_samples block(const std::vector<double>& x) {
    return {x.data(), KAVREL_SAMPLE_F64, static_cast<int64_t>(x.size()), 1, KAVREL_LAYOUT_PLANAR};
}

inline kavrel_analysis_options options(int bits, double rate = 1.0,
                                       kavrel_window window = KAVREL_WINDOW_BLACKMAN_HARRIS) {
    kavrel_analysis_options o;
    kavrel_analysis_options_default(&o);
    o.bits = bits;
    o.rate_hz = rate;
    o.window = window;
    return o;
}

inline double db(double power_ratio) { return 10 * std::log10(power_ratio); }

}  // namespace kavrel::test
