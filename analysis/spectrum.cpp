/*
 * Windows one channel into an FFT buffer, transforms it and scales the squared magnitudes to
 * full-scale power.
 */
#include "analysis/spectrum.h"

#include <cmath>

#include "analysis/error.h"
#include "analysis/fft.h"
#include "analysis/samples.h"
#include "analysis/window.h"

namespace kavrel::analysis {

double full_scale(int32_t bits) { return std::ldexp(1.0, bits - 1); }

std::vector<double> power_spectrum(const kavrel_samples& in, int32_t channel, int32_t bits, kavrel_window window) {
    require(bits >= 1 && bits <= 32, "bits must be 1 .. 32, not " + std::to_string(bits));
    require(valid_window(window), "unknown window " + std::to_string(static_cast<int>(window)));
    const size_t n = static_cast<size_t>(in.samples);
    if (n < 2) fail(KAVREL_ANALYSIS_BAD_SAMPLES, "a spectrum needs at least 2 samples, the capture has " +
                                                     std::to_string(n));
    // The window needs one coefficient per sample, so it is fetched for this exact n.
    const auto w = cached_window(window, n);
    FftBuffers buffers(n);
    double* x = buffers.input();
    const double* coefficient = w->data();
    for_each_sample(in, channel, [&](size_t i, double v) { x[i] = v * coefficient[i]; });
    forward_fft(buffers);

    // Interior bins carry the power of both halves of the two-sided spectrum.
    const double fs = full_scale(bits);
    // A full-scale sine on a bin, with unit coefficients, has |X| = n * fs / 2, so the interior
    // factor 4 / (n^2 fs^2) makes it 1.
    const double edge = 2.0 / (static_cast<double>(n) * static_cast<double>(n) * fs * fs);
    const double interior = 2 * edge;
    const size_t bins = buffers.bins();
    std::vector<double> power(bins);
    const std::complex<double>* X = buffers.output();
    for (size_t k = 0; k < bins; ++k) power[k] = interior * std::norm(X[k]);
    // Bin 0, and the last bin for even n, have no mirrored half: n = 8 corrects bins 0 and 4, n =
    // 7 just bin 0.
    power[0] = edge * std::norm(X[0]);
    if (n % 2 == 0) power[bins - 1] = edge * std::norm(X[bins - 1]);
    return power;
}

}  // namespace kavrel::analysis
