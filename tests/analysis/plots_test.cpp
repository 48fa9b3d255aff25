// Pictures: each is a PNG of readable size; bad input draws nothing.
// KAVREL_PICTURE_DIR=folder keeps them there to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "analysis/signals.h"
#include "kavrel/analysis.h"
#include "support/temp_file.h"

namespace {

using namespace kavrel::test;
namespace fs = std::filesystem;

// Draws pictures through the kavrel_plot_* calls and checks the files, not the pixels: a good call
// must leave a PNG of at least 1200 by 800, and a call with NaN input must leave no file. The
// fixture supplies the output paths and reads the size back from the PNG header. TwoChannels
// supplies the capture for the spectrum, waveform and capture pictures.
class Pictures : public ::testing::Test {
protected:
    std::string path(const std::string& name) const {
        const char* keep = std::getenv("KAVREL_PICTURE_DIR");
        return ((keep ? fs::path(keep) : dir_.path()) / name).string();
    }
    // Width and height from the PNG's header chunk.
    static std::pair<uint32_t, uint32_t> png_size(const std::string& file) {
        const auto bytes = read_file(file);
        EXPECT_GE(bytes.size(), 24u);
        // The EXPECT above does not stop the function, so this return prevents reads past the end
        // of a short file. The zero size then fails the caller's size check too.
        if (bytes.size() < 24) return {0, 0};
        EXPECT_EQ(bytes[1], 'P');
        EXPECT_EQ(bytes[12], 'I');
        auto be32 = [&](size_t at) {
            // PNG stores its numbers with the high byte first: bytes 0, 0, 4, 176 give 4 * 256 +
            // 176 = 1200.
            return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
        };
        return {be32(16), be32(20)};
    }
    static void expect_readable_size(const std::string& file) {
        const auto [w, h] = png_size(file);
        EXPECT_GE(w, 1200u) << file;
        EXPECT_GE(h, 800u) << file;
    }
    TempDir dir_;
};

// A 14-bit two-channel capture at 245.76 MHz: a tone with harmonics, and two tones.
struct TwoChannels {
    std::vector<int32_t> data;
    // Points into data of the same object. A copied TwoChannels would still refer to the
    // original's samples, so build it in place and leave data alone afterwards.
    kavrel_samples in;
    TwoChannels() {
        const size_t n = 16384;
        const double fs = full_scale(14);
        auto a = sum_of({{1001, 0.89 * fs}, {2002, fs * 3e-4}, {3003, fs * 1e-4}, {5301, fs * 5e-5}}, n);
        add_noise(a, 1.5, 1);
        // The small tone at 1299 is 2 * 1501 - 1703, a third-order product of the two large ones.
        auto b = sum_of({{1501, 0.4 * fs}, {1703, 0.4 * fs}, {1299, fs * 2e-4}}, n);
        add_noise(b, 1.5, 2);
        data = quantise(a, 14);
        const auto qb = quantise(b, 14);
        // Planar layout puts channel 1 right after channel 0. The append can reallocate, so it
        // must come before data.data() is taken.
        data.insert(data.end(), qb.begin(), qb.end());
        in = {data.data(), KAVREL_SAMPLE_I32, static_cast<int64_t>(n), 2, KAVREL_LAYOUT_PLANAR};
    }
};

TEST_F(Pictures, SpectrumWaveformAndCapture) {
    const TwoChannels capture;
    const auto o = options(14, 245.76e6);
    const std::string spectrum = path("spectrum.png"), all = path("spectrum_all.png");
    ASSERT_EQ(kavrel_plot_spectrum(spectrum.c_str(), &capture.in, 0, &o, "RE10RARa channel 0"), KAVREL_ANALYSIS_OK)
        << kavrel_analysis_last_error();
    expect_readable_size(spectrum);
    ASSERT_EQ(kavrel_plot_spectrum(all.c_str(), &capture.in, -1, &o, nullptr), KAVREL_ANALYSIS_OK);
    EXPECT_GT(png_size(all).second, png_size(spectrum).second);  // a panel per channel
    const std::string wave = path("waveform.png"), overview = path("capture.png");
    ASSERT_EQ(kavrel_plot_waveform(wave.c_str(), &capture.in, 245.76e6, 0, 300, nullptr), KAVREL_ANALYSIS_OK);
    expect_readable_size(wave);
    ASSERT_EQ(kavrel_plot_capture(overview.c_str(), &capture.in, &o, "capture"), KAVREL_ANALYSIS_OK)
        << kavrel_analysis_last_error();
    expect_readable_size(overview);
}

TEST_F(Pictures, Histogram) {
    auto x = quantise(sum_of({{100003, 1.02 * full_scale(8)}}, 1 << 18), 8);
    // Moves code 21 onto its neighbour, so the histogram has one code that never occurs and one
    // with about twice its share.
    for (auto& v : x)
        if (v == 21) v = 22;
    const kavrel_samples in = block(x);
    kavrel_histogram_result* h = nullptr;
    ASSERT_EQ(kavrel_histogram_analyze(&in, 0, 8, &h), KAVREL_ANALYSIS_OK);
    const std::string file = path("histogram.png");
    // EXPECT and not ASSERT, so that a failed plot still reaches the free call below.
    EXPECT_EQ(kavrel_plot_histogram(file.c_str(), h, nullptr), KAVREL_ANALYSIS_OK) << kavrel_analysis_last_error();
    kavrel_histogram_free(h);
    expect_readable_size(file);
}

// An eye-like grid: BER falls off from a centre opening.
TEST_F(Pictures, HeatMapWithOpening) {
    const int columns = 32, rows = 49;
    std::vector<double> ber(columns * rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            // The larger of the two scaled distances from the centre cell (16, 24). It is below 1
            // for columns 11 to 21 and rows 13 to 35, the same rectangle that the mark options
            // give.
            const double d = std::max(std::abs(c - 16) / 6.0, std::abs(r - 24) / 12.0);
            // Zero inside the opening, 1e-12 at its edge, then twelve decades per unit of d: d =
            // 1.5 gives 1e-6. The cap of 0.5 holds further out.
            ber[r * columns + c] = d < 1 ? 0 : std::min(0.5, std::pow(10, -12 + 3 * (d - 1) * 4));
        }
    kavrel_heatmap_options o;
    kavrel_heatmap_options_default(&o);
    o.title = "eye scan, channel 0";
    o.x_label = "phase (UI)";
    o.y_label = "voltage step";
    o.value_label = "BER";
    o.x_first = 0;
    o.x_step = 1.0 / 32;
    o.y_first = -24;
    o.has_mark = 1;
    o.mark_column0 = 11, o.mark_column1 = 21, o.mark_row0 = 13, o.mark_row1 = 35;
    const std::string file = path("heatmap.png");
    ASSERT_EQ(kavrel_plot_heatmap(file.c_str(), ber.data(), columns, rows, &o), KAVREL_ANALYSIS_OK)
        << kavrel_analysis_last_error();
    expect_readable_size(file);
    // One NaN among 1568 cells must be enough to refuse the whole picture.
    ber[5] = std::nan("");
    EXPECT_EQ(kavrel_plot_heatmap(path("bad.png").c_str(), ber.data(), columns, rows, &o), KAVREL_ANALYSIS_BAD_SAMPLES);
    EXPECT_FALSE(fs::exists(path("bad.png")));
}

TEST_F(Pictures, BadInputDrawsNothing) {
    const std::vector<double> nan_block(1024, std::nan(""));
    const kavrel_samples in = block(nan_block);
    const auto o = options(16);
    const std::string file = path("nan.png");
    EXPECT_EQ(kavrel_plot_spectrum(file.c_str(), &in, 0, &o, nullptr), KAVREL_ANALYSIS_BAD_SAMPLES);
    EXPECT_FALSE(fs::exists(file));
    const auto x = quantise(sum_of({{11, 100}}, 1024), 16);
    const kavrel_samples good = block(x);
    // Built from dir_ and not path(), so the folder in the environment variable plays no part. The
    // samples are good, which leaves the absent folder as the cause of the error.
    const std::string nowhere = (dir_.path() / "missing" / "x.png").string();
    EXPECT_EQ(kavrel_plot_spectrum(nowhere.c_str(), &good, 0, &o, nullptr), KAVREL_ANALYSIS_FILE_ERROR);
}

}  // namespace
