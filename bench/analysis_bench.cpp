// Converter analysis of a 2^20-sample capture beside FFTW's transform of the
// same size alone; the metrics after the transform beside the transform;
// and a 2^26-sample SigMF write beside a plain write of the same bytes.
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "analysis/fft.h"
#include "analysis/metrics.h"
#include "analysis/spectrum.h"
#include "kavrel/analysis.h"
#include "support/throughput.h"
#include "tests/support/temp_file.h"

namespace {

using namespace kavrel;

// A 16-bit tone with a little noise, the way a capture looks.
std::vector<int16_t> capture(size_t n) {
    std::vector<int16_t> x(n);
    uint32_t noise = 1;
    for (size_t i = 0; i < n; ++i) {
        noise = noise * 1664525u + 1013904223u;
        const double dither = static_cast<double>(noise >> 16) / 65536.0 - 0.5;
        x[i] = static_cast<int16_t>(std::lround(29000 * std::sin(2 * std::numbers::pi * 100003.0 * static_cast<double>(i) /
                                                                static_cast<double>(n)) + 3 * dither));
    }
    return x;
}

kavrel_analysis_options options() {
    kavrel_analysis_options o;
    kavrel_analysis_options_default(&o);
    o.rate_hz = 245.76e6;
    return o;
}

// The reference: FFTW's forward transform of the same size, from its own buffers.
bench::Reference fft_alone(analysis::FftBuffers& buffers) {
    return {"fft", [&buffers] { analysis::forward_fft(buffers); }};
}

void BM_Analysis(benchmark::State& state) {
    const size_t n = size_t{1} << state.range(0);
    const auto x = capture(n);
    const kavrel_samples in{x.data(), KAVREL_SAMPLE_I16, static_cast<int64_t>(n), 1, KAVREL_LAYOUT_PLANAR};
    const auto o = options();
    analysis::FftBuffers buffers(n);
    for (size_t i = 0; i < n; ++i) buffers.input()[i] = x[i];
    kavrel_analysis_result r{};
    int failures = 0;
    bench::measure_against(state, n * sizeof(int16_t), [&] { failures += kavrel_analyze(&in, 0, &o, &r) != 0; },
                           {fft_alone(buffers)});
    if (failures) state.SkipWithError(kavrel_analysis_last_error());
    state.counters["Msamples_per_s"] = state.counters["MBps"] / sizeof(int16_t);
}
BENCHMARK(BM_Analysis)->Arg(20)->UseManualTime()->Unit(benchmark::kMillisecond);

// What the analysis adds after the transform: tone finding, harmonics, noise, spurs.
// ratio_to_fft above 1: the metrics cost less than the transform.
void BM_MetricsAfterFft(benchmark::State& state) {
    const size_t n = size_t{1} << state.range(0);
    const auto x = capture(n);
    const kavrel_samples in{x.data(), KAVREL_SAMPLE_I16, static_cast<int64_t>(n), 1, KAVREL_LAYOUT_PLANAR};
    const auto o = options();
    const auto power = analysis::power_spectrum(in, 0, o.bits, o.window);
    analysis::FftBuffers buffers(n);
    for (size_t i = 0; i < n; ++i) buffers.input()[i] = x[i];
    double snr = 0;
    bench::measure_against(state, n * sizeof(int16_t),
                           [&] { snr += analysis::metrics_from_spectrum(power, n, o).snr_db; }, {fft_alone(buffers)});
    benchmark::DoNotOptimize(snr);
}
BENCHMARK(BM_MetricsAfterFft)->Arg(20)->UseManualTime()->Unit(benchmark::kMillisecond);

// SigMF of 2^26 samples (one channel, or four interleaved from planar) beside
// writing the same bytes to a new file in the same folder.
void BM_SigmfWrite(benchmark::State& state) {
    const int32_t channels = static_cast<int32_t>(state.range(0));
    const int64_t per_channel = (int64_t{1} << 26) / channels;
    std::vector<int16_t> x(static_cast<size_t>(per_channel * channels));
    for (size_t i = 0; i < x.size(); ++i) x[i] = static_cast<int16_t>(i * 2654435761u >> 16);
    const kavrel_samples in{x.data(), KAVREL_SAMPLE_I16, per_channel, channels, KAVREL_LAYOUT_PLANAR};
    kavrel_capture_meta meta;
    kavrel_capture_meta_default(&meta);
    meta.rate_hz = 245.76e6;
    const test::TempDir folder;
    const std::string base = (folder.path() / "capture").string();
    const std::string plain = (folder.path() / "plain.bin").string();
    const size_t bytes = x.size() * sizeof(int16_t);
    int failures = 0;
    bench::Reference page_cache{"page_cache_write", [&] {
                                    ::unlink(plain.c_str());
                                    const int fd = ::open(plain.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                                    const char* p = reinterpret_cast<const char*>(x.data());
                                    for (size_t done = 0; fd >= 0 && done < bytes;) {
                                        const ssize_t n = ::write(fd, p + done, bytes - done);
                                        if (n <= 0) break;
                                        done += static_cast<size_t>(n);
                                    }
                                    if (fd >= 0) ::close(fd);
                                }};
    // Both start from a folder without their file: replacing an existing file
    // by rename makes ext4 flush the new data first (auto_da_alloc), a cost of
    // the replacement, not of the writer.
    const std::string data_file = base + ".sigmf-data", meta_file = base + ".sigmf-meta";
    bench::measure_against(state, bytes,
                           [&] {
                               ::unlink(data_file.c_str());
                               ::unlink(meta_file.c_str());
                               failures += kavrel_capture_write(base.c_str(), KAVREL_FORMAT_SIGMF, &in, &meta) != 0;
                           },
                           {page_cache});
    if (failures) state.SkipWithError(kavrel_analysis_last_error());
}
BENCHMARK(BM_SigmfWrite)->Arg(1)->Arg(4)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace
