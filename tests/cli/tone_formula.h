// The converter value the virtual tones source gives for sample i of a
// noise-free tone (its documented formula), for checking captures sample by
// sample.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace kavrel::test {

inline int64_t tone_value(double frequency, double amplitude, int bits, uint64_t i) {
    const double full = std::ldexp(1.0, bits - 1);
    const double v = amplitude * (full - 1) * std::sin(2 * std::numbers::pi * frequency * static_cast<double>(i));
    return std::clamp<int64_t>(std::llround(v), static_cast<int64_t>(-full), static_cast<int64_t>(full - 1));
}

}  // namespace kavrel::test
