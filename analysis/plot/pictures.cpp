/*
 * Lays out and saves whole pictures. The functions that save one size a Picture from its number of
 * rows, write the heading, place panels in the space below it and call save last. Sample pictures
 * pass the caller's block on to waveform_panel and spectrum_panel, which read the channel again
 * for each panel, while the histogram picture plots arrays that the result struct already holds.
 * The checks on a waveform's range sit in waveform_picture, so waveform_panel relies on its caller
 * for a range inside the block.
 */
#include "analysis/plot/pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "analysis/error.h"
#include "analysis/plot/canvas.h"
#include "analysis/plot/panels.h"
#include "analysis/samples.h"

namespace kavrel::analysis::plot {

namespace {

constexpr int kWidth = 1400;
constexpr int kPanelHeight = 860;
constexpr double kHeading = 40;

// A block with one channel keeps the bare title. With two, "spectrum" and channel 1 give
// "spectrum, channel 1", and an empty title gives "channel 1" without a leading comma.
std::string channel_title(const std::string& title, int32_t channel, int32_t channels) {
    std::string out = title;
    if (channels > 1) out += (out.empty() ? "" : ", ") + std::string("channel ") + std::to_string(channel);
    return out;
}

}  // namespace

// Needs first >= 0, count >= 1 and first + count within the block: the iterators below are formed
// unchecked, and an empty range would leave lo and hi infinite.
void waveform_panel(Picture& picture, const Box& box, const kavrel_samples& in, int32_t channel, double rate_hz,
                    int64_t first, int64_t count, const std::string& title) {
    // Both ends are inclusive, so the loops run to c <= c1. A negative channel in a block of 3
    // gives 0 .. 2, and channel 2 gives 2 .. 2.
    const int32_t c0 = channel < 0 ? 0 : channel, c1 = channel < 0 ? in.channels - 1 : channel;
    std::vector<std::vector<double>> values;
    double lo = INFINITY, hi = -INFINITY;
    for (int32_t c = c0; c <= c1; ++c) {
        // Converts the whole channel even for a short range, so a NaN outside the drawn part fails
        // the picture too. That check also keeps lo and hi finite.
        auto all = channel_values(in, c);
        values.emplace_back(all.begin() + first, all.begin() + first + count);
        for (double v : values.back()) lo = std::min(lo, v), hi = std::max(hi, v);
    }
    // At least one code of padding keeps the axis from collapsing on a constant channel: all
    // samples at 5 give 4 .. 6. A span of 200 codes gets 12 on each side.
    const double pad = std::max((hi - lo) * 0.06, 1.0);
    const bool in_samples = rate_hz == 1;
    const double t0 = static_cast<double>(first) / rate_hz;
    const Unit unit = time_unit(static_cast<double>(count) / rate_hz, in_samples);
    // The axis ends on the last sample, count - 1 intervals after the first: first 100 and count
    // 50 at rate 1 run from 100 to 149 before unit scaling. A single sample still gets one
    // interval of width.
    Panel panel(picture, box.x, box.y, box.w, box.h,
                {t0 / unit.scale, (t0 + static_cast<double>(std::max<int64_t>(count - 1, 1)) / rate_hz) / unit.scale,
                 "time (" + unit.name + ")"},
                {lo - pad, hi + pad, "code (LSB)"}, title);
    panel.frame();
    // Adding c0 ties the colour to the channel number, so channel 2 drawn alone looks as it does
    // among the others.
    for (size_t v = 0; v < values.size(); ++v)
        panel.series(values[v].size(), [&](size_t i) { return (t0 + static_cast<double>(i) / rate_hz) / unit.scale; },
                     [&](size_t i) { return values[v][i]; }, channel_colour(static_cast<int>(v) + c0));
    if (values.size() > 1) {
        std::vector<std::string> legend;
        for (int32_t c = c0; c <= c1; ++c) legend.push_back("ch" + std::to_string(c));
        panel.text_box(legend);
        // Each legend line in its channel's colour, as a swatch beside the text.
        for (size_t v = 0; v < values.size(); ++v) {
            // Swatch tops lie 21, 41, 61 .. below the panel's top, one per legend line. They are
            // placed apart from the text, so a new line spacing in text_box must be matched here.
            const Colour colour = channel_colour(static_cast<int>(v) + c0);
            cairo_set_source_rgb(picture.context(), colour.r, colour.g, colour.b);
            cairo_rectangle(picture.context(), panel.left() + panel.plot_width() - 24,
                            panel.top() + 21 + 20 * static_cast<double>(v), 10, 10);
            cairo_fill(picture.context());
        }
    }
}

void spectrum_picture(const std::string& png, const kavrel_samples& in, int32_t channel,
                      const kavrel_analysis_options& options, const std::string& title) {
    const int32_t c0 = channel < 0 ? 0 : channel, c1 = channel < 0 ? in.channels - 1 : channel;
    // One full-width row per channel: three channels make a picture 40 + 3 * 860 = 2620 high. Rows
    // count from c0, so a lone channel 3 still lands in the first row.
    const int rows = c1 - c0 + 1;
    Picture picture(kWidth, static_cast<int>(kHeading) + kPanelHeight * rows);
    picture.heading(title.empty() ? "Spectrum" : title);
    for (int32_t c = c0; c <= c1; ++c)
        spectrum_panel(picture, {0, kHeading + kPanelHeight * (c - c0), kWidth, kPanelHeight}, in, c, options,
                       channel_title("spectrum", c, in.channels));
    picture.save(png);
}

void waveform_picture(const std::string& png, const kavrel_samples& in, double rate_hz, int64_t first, int64_t count,
                      const std::string& title) {
    require(std::isfinite(rate_hz) && rate_hz > 0, "the sample rate must be a positive number of hertz");
    require(first >= 0 && first < in.samples, "the first sample " + std::to_string(first) + " is outside the " +
                                                   std::to_string(in.samples) + " samples");
    // A count of 0 means up to the end. The check above guarantees first < samples, so this gives
    // at least 1: 1000 samples from 900 on give 100.
    if (count == 0) count = in.samples - first;
    // Compared with the remainder because first + count could overflow for a huge count.
    require(count > 0 && count <= in.samples - first, "the waveform reaches past the capture's end");
    Picture picture(kWidth, static_cast<int>(kHeading) + kPanelHeight);
    picture.heading(title.empty() ? "Waveform" : title);
    waveform_panel(picture, {0, kHeading, kWidth, kPanelHeight}, in, -1, rate_hz, first, count, "waveform");
    picture.save(png);
}

void capture_picture(const std::string& png, const kavrel_samples& in, const kavrel_analysis_options& options,
                     const std::string& title) {
    constexpr int kWide = 2400, kRow = 760;
    Picture picture(kWide, static_cast<int>(kHeading) + kRow * in.channels);
    picture.heading(title.empty() ? "Capture" : title);
    // Enough samples to see the wave, few enough to see its shape.
    const int64_t shown = std::min<int64_t>(in.samples, 400);
    // Each channel gets one row, split 40 to 60: the waveform takes 960 of the width of 2400 and
    // the spectrum the other 1440.
    for (int32_t c = 0; c < in.channels; ++c) {
        const double y = kHeading + kRow * c;
        waveform_panel(picture, {0, y, kWide * 0.4, kRow}, in, c, options.rate_hz, 0, shown,
                       channel_title("waveform", c, in.channels));
        spectrum_panel(picture, {kWide * 0.4, y, kWide * 0.6, kRow}, in, c, options,
                       channel_title("spectrum", c, in.channels));
    }
    picture.save(png);
}

void histogram_picture(const std::string& png, const kavrel_histogram_result& h, const std::string& title) {
    // Three codes are the least that leave an inner code between the two end codes for the scale
    // below.
    require(h.code_count >= 3 && h.counts && h.dnl && h.inl, "the histogram holds no codes");
    constexpr int kRowHeight = 520;
    Picture picture(kWidth, static_cast<int>(kHeading) + 3 * kRowHeight);
    picture.heading(title.empty() ? "Code histogram, DNL and INL" : title);
    const size_t m = static_cast<size_t>(h.code_count);
    // Codes are contiguous, so entry i of counts, dnl and inl belongs to first_code + i.
    const double first = static_cast<double>(h.first_code), last = first + static_cast<double>(m - 1);
    auto code_of = [&](size_t i) { return first + static_cast<double>(i); };
    const double most = static_cast<double>(*std::max_element(h.counts, h.counts + m));
    // The end codes collect the clipped tails: the scale follows the inner codes.
    const double inner_most = m > 2 ? static_cast<double>(*std::max_element(h.counts + 1, h.counts + m - 1)) : most;

    // Half a code of margin keeps the end codes inside the frame: codes 0 .. 255 span -0.5 ..
    // 255.5. An end code with more than 1.15 times the highest inner count lies beyond the scale.
    Panel counts(picture, 0, kHeading, kWidth, kRowHeight, {first - 0.5, last + 0.5, "code"},
                 {0, inner_most * 1.15, "hits"}, "code histogram (" + std::to_string(h.bits) + " bits)");
    counts.frame();
    counts.series(m, code_of, [&](size_t i) { return static_cast<double>(h.counts[i]); }, kTrace);

    // Centres the axis on zero with 20% of headroom over the larger magnitude: -0.4 and 0.75 give
    // -0.9 .. 0.9. The 0.1 keeps a range when both are zero, giving -0.12 .. 0.12.
    auto span = [](double lo, double hi) {
        const double reach = std::max({std::fabs(lo), std::fabs(hi), 0.1}) * 1.2;
        return std::pair{-reach, reach};
    };
    const auto [dnl_lo, dnl_hi] = span(h.dnl_min, h.dnl_max);
    Panel dnl(picture, 0, kHeading + kRowHeight, kWidth, kRowHeight, {first - 0.5, last + 0.5, "code"},
              {dnl_lo, dnl_hi, "DNL (LSB)"}, "differential non-linearity");
    dnl.frame();
    dnl.series(m, code_of, [&](size_t i) { return h.dnl[i]; }, kTrace);
    // Markers sit at -1, the DNL of a code without hits. At most 50 are drawn and just the first
    // is labelled, so a badly broken converter doesn't bury the curve.
    for (int64_t i = 0; i < h.missing_count && i < 50; ++i)
        dnl.marker(static_cast<double>(h.missing_codes[i]), -1, kFundamental, i == 0 ? "missing" : "");
    char summary[128];
    std::snprintf(summary, sizeof summary, "DNL %+.3f .. %+.3f LSB", h.dnl_min, h.dnl_max);
    std::vector<std::string> lines{summary, "missing codes: " + std::to_string(h.missing_count)};
    // The first six codes are listed, and a seventh adds the dots. The line above still gives the
    // full count.
    for (int64_t i = 0; i < h.missing_count && i < 6; ++i) lines.push_back("  " + std::to_string(h.missing_codes[i]));
    if (h.missing_count > 6) lines.push_back("  ...");
    dnl.text_box(lines);

    const auto [inl_lo, inl_hi] = span(h.inl_min, h.inl_max);
    Panel inl(picture, 0, kHeading + 2 * kRowHeight, kWidth, kRowHeight, {first - 0.5, last + 0.5, "code"},
              {inl_lo, inl_hi, "INL (LSB)"}, "integral non-linearity (end-point line)");
    inl.frame();
    inl.series(m, code_of, [&](size_t i) { return h.inl[i]; }, kTrace);
    // The buffer can be reused because lines holds its own copy of the DNL text.
    std::snprintf(summary, sizeof summary, "INL %+.3f .. %+.3f LSB", h.inl_min, h.inl_max);
    inl.text_box({summary});
    picture.save(png);
}

}  // namespace kavrel::analysis::plot
