// The spectrum panel: dBFS against frequency, tones marked, metrics written on it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "analysis/error.h"
#include "analysis/metrics.h"
#include "analysis/plot/canvas.h"
#include "analysis/plot/panels.h"
#include "analysis/spectrum.h"
#include "analysis/window.h"

namespace kavrel::analysis::plot {

namespace {

// Text beyond 159 characters is cut. The values go through C varargs, so strings must come in as
// c_str() and the types must match the pattern.
std::string format(const char* pattern, auto... values) {
    char text[160];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

// Frequencies are divided by the same unit scale as the axis, so the numbers written can be read
// off the plot.
std::vector<std::string> metric_lines(const kavrel_analysis_result& r, const Unit& unit) {
    std::vector<std::string> lines{
        format("fundamental %.6g %s  %.2f dBFS", r.fundamental_hz / unit.scale, unit.name.c_str(), r.fundamental_dbfs),
        format("SNR   %8.2f dB", r.snr_db),
        format("SINAD %8.2f dB", r.sinad_db),
        format("THD   %8.2f dBc", r.thd_dbc),
        format("SFDR  %8.2f dBc  (spur %.6g %s)", r.sfdr_dbc, r.worst_spur_hz / unit.scale, unit.name.c_str()),
        format("ENOB  %8.2f bits", r.enob_bits),
        format("NSD   %8.2f dBFS/Hz", r.nsd_dbfs_hz)};
    if (r.has_imd) {
        lines.push_back(format("F2 %.6g %s  %.2f dBFS", r.second_tone_hz / unit.scale, unit.name.c_str(),
                               r.second_tone_dbfs));
        lines.push_back(format("IMD2  %8.2f dBc", r.imd2_dbc));
        lines.push_back(format("IMD3  %8.2f dBc", r.imd3_dbc));
    }
    return lines;
}

}  // namespace

void spectrum_panel(Picture& picture, const Box& box, const kavrel_samples& in, int32_t channel,
                    const kavrel_analysis_options& options, const std::string& title) {
    const size_t n = static_cast<size_t>(in.samples);
    const std::vector<double> power = power_spectrum(in, channel, options.bits, options.window);
    // Drawn peak-normalised: a coherent tone's peak bin reads the tone's level.
    const double to_peak = noise_bandwidth_bins(options.window);
    // These levels serve the drawing alone. The metrics below take the unscaled power, where a
    // tone is the sum of its bins.
    std::vector<double> level(power.size());
    for (size_t k = 0; k < power.size(); ++k) level[k] = decibels(power[k] * to_peak);

    // A spectrum without a usable tone is still drawn, with a note in place of metrics, and any
    // other failure leaves the function. power_spectrum runs before the try, so its own failure on
    // NaN samples isn't swallowed here.
    bool found = true;
    kavrel_analysis_result r{};
    try {
        r = metrics_from_spectrum(power, n, options);
    } catch (const Failure& failure) {
        if (failure.status() != KAVREL_ANALYSIS_NO_TONE && failure.status() != KAVREL_ANALYSIS_BAD_SAMPLES) throw;
        found = false;
    }

    // Leaves out bin 0, so an offset doesn't affect the floor. The min keeps at least one value.
    std::vector<double> sorted(level.begin() + std::min<size_t>(level.size() - 1, 1), level.end());
    // The floor is the level that about 1% of the bins lie below, so a few nearly empty bins can't
    // stretch the axis. 4096 values take the one at index 40.
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<ptrdiff_t>(sorted.size() / 100), sorted.end());
    const double floor = sorted[sorted.size() / 100];
    const double top = *std::max_element(level.begin(), level.end());
    // Rounds outward to whole tens: a floor of -113 gives -130 and a top of 3 gives 10. The axis
    // reaches up to 0 at least and never below -300.
    const double y_lo = std::max(-300.0, std::floor((floor - 10) / 10) * 10);
    const double y_hi = std::max(0.0, std::ceil(top / 10) * 10);

    const double bin_hz = options.rate_hz / static_cast<double>(n);
    const bool cycles = options.rate_hz == 1;
    const Unit unit = frequency_unit(options.rate_hz / 2, cycles);
    Panel panel(picture, box.x, box.y, box.w, box.h,
                {0, options.rate_hz / 2 / unit.scale, "frequency (" + unit.name + ")"}, {y_lo, y_hi, "power (dBFS)"},
                title);
    panel.frame();
    // Bins below the axis are drawn along its lower edge.
    panel.series(level.size(), [&](size_t k) { return static_cast<double>(k) * bin_hz / unit.scale; },
                 [&](size_t k) { return std::max(level[k], y_lo); }, kTrace);

    // Looks for the highest bin within ssb bins of the frequency, at least one to each side, so a
    // marker sits on the drawn peak even when the tone falls between bins. With bins 1 Hz wide and
    // ssb 3, 100.4 Hz searches 97 .. 103.
    auto peak_level = [&](double hz) {
        const ptrdiff_t at = static_cast<ptrdiff_t>(std::llround(hz / bin_hz));
        const ptrdiff_t reach = std::max<ptrdiff_t>(r.ssb, 1);
        double best = -400;
        for (ptrdiff_t k = std::max<ptrdiff_t>(at - reach, 0);
             k <= std::min<ptrdiff_t>(at + reach, static_cast<ptrdiff_t>(level.size()) - 1); ++k)
            best = std::max(best, level[static_cast<size_t>(k)]);
        return best;
    };
    auto mark = [&](double hz, Colour colour, const std::string& label, double anchor = -1) {
        panel.marker(hz / unit.scale, peak_level(hz), colour, label, anchor);
    };
    // Must come before the marks: without a tone, r holds just zeros.
    if (!found) {
        panel.text_box({"no tone: nothing stands 10 dB above the noise"});
        return;
    }
    // The worst spur is named where it is a harmonic or product, marked on its own otherwise.
    bool spur_named = false;
    // The comparison is exact, so the name is given just when both fields hold the same double.
    // All calls must precede the test of spur_named below, or the spur would be marked twice.
    auto named = [&](double hz, const std::string& name) {
        if (hz != r.worst_spur_hz) return name;
        spur_named = true;
        return name + " (worst spur)";
    };
    for (int32_t i = 0; i < r.harmonic_count; ++i)
        mark(r.harmonics[i].hz, kHarmonic, named(r.harmonics[i].hz, format("H%d", r.harmonics[i].order)));
    for (int32_t i = 0; i < r.imd_product_count; ++i)
        mark(r.imd_products[i].hz, kSpur, named(r.imd_products[i].hz, format("IM%d", r.imd_products[i].order)));
    // Two tones close together: each label leans away from the other.
    const bool second_above = r.second_tone_hz > r.fundamental_hz;
    // With F1 at 1000 Hz and F2 at 1100 Hz, F2 gets anchor 0 and F1 anchor 1. Swapped frequencies
    // swap the anchors, and a lone tone keeps the default of -1.
    if (r.has_imd) mark(r.second_tone_hz, kSecond, format("F2 %.2f dBFS", r.second_tone_dbfs), second_above ? 0 : 1);
    if (!spur_named) mark(r.worst_spur_hz, kSpur, "worst spur");
    mark(r.fundamental_hz, kFundamental, format("F1 %.2f dBFS", r.fundamental_dbfs),
         r.has_imd ? (second_above ? 1 : 0) : -1);
    auto lines = metric_lines(r, unit);
    lines.push_back(format("%lld samples, %d bits, %s", static_cast<long long>(n), options.bits,
                           std::string(window_name(options.window)).c_str()));
    panel.text_box(lines);
}

}  // namespace kavrel::analysis::plot
