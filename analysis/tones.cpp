/*
 * Synthesizes sine tones as converter samples. synthesize checks the output format and takes the
 * real-valued sum from tone_sum, which has coherent_bin move each tone to a bin with whole cycles
 * in the record; it then rounds, clamps and stores the codes. The frequencies produced come back
 * in used_hz and can differ from those requested. The output buffer must hold n elements of the
 * chosen type.
 */
#include "analysis/tones.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <numeric>
#include <string>

#include "analysis/error.h"
#include "analysis/spectrum.h"

namespace kavrel::analysis {

int64_t coherent_bin(double hz, double rate_hz, int64_t n) {
    require(std::isfinite(rate_hz) && rate_hz > 0, "the sample rate must be a positive number of hertz");
    // The upper limit also protects tone_sum: k stays below 2^30 and i below 2^31, so k * i fits
    // in 64 bits.
    require(n >= 8 && n <= (int64_t{1} << 31), "a tone record needs 8 .. 2^31 samples, not " + std::to_string(n));
    char text[64];
    std::snprintf(text, sizeof text, "%.9g Hz", hz);
    require(std::isfinite(hz) && hz > 0 && hz < rate_hz / 2,
            std::string("tone ") + text + " is outside the band 0 .. rate/2");
    const int64_t wanted = std::llround(hz * static_cast<double>(n) / rate_hz);
    // A bin that shares no factor with n makes the n samples hit n different phases instead of
    // repeating a shorter pattern.
    auto usable = [n](int64_t k) { return k > 0 && 2 * k < n && k % 2 == 1 && std::gcd(k, n) == 1; };
    // Searches outward from the nearest bin, lower side first: for n = 1024 a wanted bin 22 is
    // even, so 21 is taken before 23.
    for (int64_t d = 0; d < n; ++d) {
        if (usable(wanted - d)) return wanted - d;
        if (usable(wanted + d)) return wanted + d;
    }
    fail(KAVREL_ANALYSIS_BAD_ARGUMENT, "no coherent bin for " + std::string(text) + " in " + std::to_string(n) +
                                           " samples");
}

std::vector<double> tone_sum(const std::vector<double>& hz, double rate_hz, int64_t n, double amplitude_dbfs,
                             int32_t bits, std::vector<double>& used_hz) {
    require(!hz.empty(), "no tone given");
    require(bits >= 1 && bits <= 32, "bits must be 1 .. 32, not " + std::to_string(bits));
    require(std::isfinite(amplitude_dbfs) && amplitude_dbfs <= 0,
            "the amplitude must be at most 0 dBFS (a louder sum would clip)");
    // The level is split evenly so that the peaks can't add up beyond it: two tones at 0 dBFS and
    // 16 bits get 16384 each.
    const double amplitude = full_scale(bits) * std::pow(10.0, amplitude_dbfs / 20) / static_cast<double>(hz.size());
    std::vector<double> sum(static_cast<size_t>(n), 0.0);
    used_hz.clear();
    const double step = 2 * std::numbers::pi / static_cast<double>(n);
    for (double f : hz) {
        const int64_t k = coherent_bin(f, rate_hz, n);
        used_hz.push_back(static_cast<double>(k) * rate_hz / static_cast<double>(n));
        // The phase index k i mod n stays exact where k i in floating point would not.
        for (int64_t i = 0; i < n; ++i)
            sum[static_cast<size_t>(i)] += amplitude * std::sin(step * static_cast<double>((k * i) % n));
    }
    return sum;
}

void synthesize(const std::vector<double>& hz, double rate_hz, int64_t n, double amplitude_dbfs, int32_t bits,
                kavrel_code code, kavrel_sample_type type, void* out, std::vector<double>& used_hz) {
    require(out != nullptr, "no output buffer given");
    require(code == KAVREL_CODE_OFFSET || code == KAVREL_CODE_TWOS, "unknown code format");
    require(type != KAVREL_SAMPLE_I16 || bits <= 16, "int16 samples hold at most 16 bits, not " +
                                                         std::to_string(bits));
    require(type == KAVREL_SAMPLE_I16 || type == KAVREL_SAMPLE_I32 || type == KAVREL_SAMPLE_F64,
            "unknown sample type");
    const std::vector<double> sum = tone_sum(hz, rate_hz, n, amplitude_dbfs, bits, used_hz);
    const double fs = full_scale(bits);
    const double offset = code == KAVREL_CODE_OFFSET ? fs : 0;
    for (size_t i = 0; i < sum.size(); ++i) {
        // Float output keeps the unrounded, unclamped sum.
        if (type == KAVREL_SAMPLE_F64) {
            static_cast<double*>(out)[i] = sum[i] + offset;
            continue;
        }
        // The positive side has one code less: a 16-bit peak of 32768 becomes 32767. Clamping
        // before the offset puts offset codes in 0 .. 65535.
        const double q = std::clamp(std::nearbyint(sum[i]), -fs, fs - 1) + offset;
        // Going through the unsigned type keeps the low bits: offset code 65535 is stored as -1 in
        // an int16.
        const int64_t code_value = static_cast<int64_t>(q);
        // Offset-binary codes of 16 or 32 bits keep their bit pattern in the signed container.
        if (type == KAVREL_SAMPLE_I16)
            static_cast<int16_t*>(out)[i] = static_cast<int16_t>(static_cast<uint16_t>(code_value));
        else
            static_cast<int32_t*>(out)[i] = static_cast<int32_t>(static_cast<uint32_t>(code_value));
    }
}

}  // namespace kavrel::analysis
