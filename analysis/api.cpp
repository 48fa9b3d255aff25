// C exports of kavrel_analysis: each checks its pointers, runs the C++ work
// under one guard, and reports failures through the thread's last error.
#include <cmath>
#include <cstring>
#include <vector>

#include "analysis/error.h"
#include "analysis/files/capture_files.h"
#include "analysis/histogram.h"
#include "analysis/metrics.h"
#include "analysis/plot/pictures.h"
#include "analysis/report.h"
#include "analysis/samples.h"
#include "analysis/spectrum.h"
#include "analysis/tones.h"
#include "analysis/window.h"
#include "kavrel/analysis.h"

using namespace kavrel::analysis;

namespace {

// Throws through require, so it belongs inside guarded, which turns the Failure into a status;
// outside it, the exception would run out of a C export. The second argument goes into the
// message: "code name" gives "no code name given (null pointer)".
template <class T>
void require_pointer(const T* pointer, const char* what) {
    require(pointer != nullptr, std::string("no ") + what + " given (null pointer)");
}

// The channel's values are all equal: no tone, whatever the spectrum says.
void check_not_constant(const kavrel_samples& in, int32_t channel) {
    // The first sample becomes the reference and later ones are compared with it exactly, without
    // a tolerance: 5, 5, 5 fails, while 5, 5, 6 clears the constant flag and passes.
    bool first = true, constant = true;
    double value = 0;
    for_each_sample(in, channel, [&](size_t, double v) {
        if (first) value = v, first = false;
        constant = constant && v == value;
    });
    // The first flag is still true when no sample was visited, so an empty channel is not reported
    // as constant.
    if (constant && !first)
        fail(KAVREL_ANALYSIS_NO_TONE, "no tone: all " + std::to_string(in.samples) + " samples are equal");
}

}  // namespace

extern "C" {

// The pointer leads into the calling thread's own message. Each guarded call on that thread
// rewrites it, with an empty text on success, so a caller must read or copy it before the next
// call.
const char* kavrel_analysis_last_error(void) { return last_error(); }
const char* kavrel_analysis_version(void) { return KAVREL_VERSION; }

const char* kavrel_code_name(kavrel_code code) { return code == KAVREL_CODE_TWOS ? "twos" : "offset"; }

int32_t kavrel_code_from_name(const char* name, kavrel_code* code) {
    return guarded([&] {
        require_pointer(name, "code name");
        require_pointer(code, "code output");
        // Made only after the null check, since a string_view cannot be built from a null pointer.
        // The match is exact, including case, and on a failure *code keeps its old value.
        const std::string_view text(name);
        if (text == "offset")
            *code = KAVREL_CODE_OFFSET;
        else if (text == "twos")
            *code = KAVREL_CODE_TWOS;
        else
            fail(KAVREL_ANALYSIS_BAD_ARGUMENT, "code \"" + std::string(text) + "\" is neither offset nor twos");
    });
}

const char* kavrel_window_name(kavrel_window window) { return window_name(window).data(); }

int32_t kavrel_window_from_name(const char* name, kavrel_window* window) {
    return guarded([&] {
        require_pointer(name, "window name");
        require_pointer(window, "window output");
        if (!window_from_name(name, *window))
            fail(KAVREL_ANALYSIS_BAD_ARGUMENT,
                 "window \"" + std::string(name) + "\" is not one of blackman-harris, hann, rect");
    });
}

int32_t kavrel_window_default_ssb(kavrel_window window) { return default_ssb(window); }

int32_t kavrel_window_fill(kavrel_window window, int64_t n, double* out) {
    return guarded([&] {
        require_pointer(out, "window output");
        // Checked before the cast to size_t below, where a negative n would turn into a huge
        // count.
        require(n >= 1, "a window needs at least one coefficient");
        require(valid_window(window), "unknown window");
        const auto w = make_window(window, static_cast<size_t>(n));
        std::memcpy(out, w.data(), w.size() * sizeof(double));
    });
}

int32_t kavrel_power_spectrum_dbfs(const kavrel_samples* in, int32_t channel, int32_t bits, kavrel_window window,
                                   double* out, int64_t out_count) {
    return guarded([&] {
        check_samples(in, channel);
        require_pointer(out, "spectrum output");
        // Real samples give n/2 + 1 bins, rounded down: 1024 samples need 513 and 1023 need 512.
        // The caller states its array's length so that a wrong one is refused before the loop
        // below writes to it.
        require(out_count == in->samples / 2 + 1,
                "the spectrum of " + std::to_string(in->samples) + " samples has " +
                    std::to_string(in->samples / 2 + 1) + " bins, not " + std::to_string(out_count));
        const auto power = power_spectrum(*in, channel, bits, window);
        for (size_t k = 0; k < power.size(); ++k) out[k] = decibels(power[k]);
    });
}

// Works without guarded: a null pointer is ignored and the last error stays as it was. The whole
// struct is cleared first, so a field not set below is zero.
void kavrel_analysis_options_default(kavrel_analysis_options* options) {
    if (!options) return;
    *options = {};
    options->rate_hz = 1;
    options->bits = 16;
    options->window = KAVREL_WINDOW_BLACKMAN_HARRIS;
    options->harmonics = 6;
    options->ssb = -1;
    options->imd = 1;
}

int32_t kavrel_analyze(const kavrel_samples* in, int32_t channel, const kavrel_analysis_options* options,
                       kavrel_analysis_result* result) {
    return guarded([&] {
        check_samples(in, channel);
        require_pointer(options, "analysis options");
        require_pointer(result, "result");
        check_options(*options);
        if (in->samples < 16)
            fail(KAVREL_ANALYSIS_BAD_SAMPLES, "an analysis needs at least 16 samples, the capture has " +
                                                  std::to_string(in->samples));
        check_not_constant(*in, channel);
        const auto power = power_spectrum(*in, channel, options->bits, options->window);
        // The metrics are collected in a local and copied out as the last step, so a failure
        // leaves the caller's *result untouched. The channel is filled in here because
        // metrics_from_spectrum is not given it.
        kavrel_analysis_result r = metrics_from_spectrum(power, static_cast<size_t>(in->samples), *options);
        r.channel = channel;
        *result = r;
    });
}

int32_t kavrel_analysis_result_json(const kavrel_analysis_result* result, char** json) {
    return guarded([&] {
        require_pointer(result, "result");
        require_pointer(json, "text output");
        *json = c_text(result_json(*result).dump());
    });
}

int32_t kavrel_analysis_results_json(const kavrel_analysis_result* results, int32_t count, char** json) {
    return guarded([&] {
        // A null results pointer is accepted with a count of 0, which yields {"channels":[]}; with
        // a larger count it fails.
        require(count >= 0 && (count == 0 || results != nullptr), "no results given");
        require_pointer(json, "text output");
        nlohmann::ordered_json channels = nlohmann::ordered_json::array();
        for (int32_t i = 0; i < count; ++i) channels.push_back(result_json(results[i]));
        *json = c_text(nlohmann::ordered_json{{"channels", std::move(channels)}}.dump());
    });
}

int32_t kavrel_analysis_result_text(const kavrel_analysis_result* result, char** text) {
    return guarded([&] {
        require_pointer(result, "result");
        require_pointer(text, "text output");
        *text = c_text(result_text(*result));
    });
}

// Uses std::free, so it takes blocks from the malloc family only, and null does nothing.
// Histograms and captures have release functions of their own.
void kavrel_analysis_free(void* pointer) { std::free(pointer); }

int32_t kavrel_histogram_analyze(const kavrel_samples* in, int32_t channel, int32_t bits,
                                 kavrel_histogram_result** result) {
    return guarded([&] {
        check_samples(in, channel);
        require_pointer(result, "histogram output");
        *result = to_c_result(code_density(*in, channel, bits));
    });
}

void kavrel_histogram_free(kavrel_histogram_result* result) { free_c_result(result); }

int32_t kavrel_histogram_json(const kavrel_histogram_result* result, char** json) {
    return guarded([&] {
        require_pointer(result, "histogram");
        require_pointer(json, "text output");
        *json = c_text(histogram_json(*result).dump());
    });
}

// Moves a wanted frequency onto a bin of a record of this length: the bin number times rate_hz /
// samples. Bin 3 of 16 samples at 48000 Hz gives 9000 Hz.
int32_t kavrel_coherent_frequency(double hz, double rate_hz, int64_t samples, double* used_hz) {
    return guarded([&] {
        require_pointer(used_hz, "frequency output");
        *used_hz = static_cast<double>(coherent_bin(hz, rate_hz, samples)) * rate_hz / static_cast<double>(samples);
    });
}

int32_t kavrel_tone_synthesize(const double* hz, int32_t tone_count, double rate_hz, int64_t samples,
                               double amplitude_dbfs, int32_t bits, kavrel_code code, kavrel_sample_type type,
                               void* out, double* used_hz) {
    return guarded([&] {
        // Bounds the count before hz + tone_count is formed, so the copied range is never reversed
        // or huge.
        require(tone_count >= 1 && tone_count <= 1024, "1 .. 1024 tones, not " + std::to_string(tone_count));
        require_pointer(hz, "tone frequencies");
        std::vector<double> used;
        // The frequencies in use come back in a vector first, which lets the caller pass a null
        // used_hz when they are not wanted.
        synthesize(std::vector<double>(hz, hz + tone_count), rate_hz, samples, amplitude_dbfs, bits, code, type, out,
                   used);
        if (used_hz) std::copy(used.begin(), used.end(), used_hz);
    });
}

int32_t kavrel_file_format_from_name(const char* name, kavrel_file_format* format) {
    return guarded([&] {
        require_pointer(name, "format name");
        require_pointer(format, "format output");
        // "raw" and "i16" lead to the same format. "auto" is not in the table and fails here,
        // although kavrel_capture_read accepts KAVREL_FORMAT_AUTO.
        if (!format_from_name(name, *format))
            fail(KAVREL_ANALYSIS_BAD_ARGUMENT,
                 "format \"" + std::string(name) + "\" is not one of sigmf, npy, raw, i16, i32, csv");
    });
}

// allocate_capture starts from these values too. bits and rate_hz stay 0: write_capture replaces
// zero bits with 16 or 32, but refuses a SigMF file whose rate is 0.
void kavrel_capture_meta_default(kavrel_capture_meta* meta) {
    if (!meta) return;
    *meta = {};
    meta->code = KAVREL_CODE_OFFSET;
    meta->channels = 1;
    meta->firmware_version = -1;
    meta->firmware_type = -1;
}

int32_t kavrel_capture_read(const char* path, kavrel_file_format format, kavrel_capture** capture) {
    // Ownership leaves the unique_ptr through release() only after the read succeeded; from then
    // on the caller must hand the capture to kavrel_capture_free.
    return guarded([&] {
        require_pointer(path, "file name");
        require_pointer(capture, "capture output");
        *capture = read_capture(path, format).release();
    });
}

void kavrel_capture_free(kavrel_capture* capture) { CaptureDeleter()(capture); }

int32_t kavrel_capture_write(const char* base, kavrel_file_format format, const kavrel_samples* in,
                             const kavrel_capture_meta* meta) {
    return guarded([&] {
        require_pointer(base, "file name");
        require_pointer(in, "samples");
        // A null meta stands for the defaults. Their rate_hz is 0, so a SigMF write without meta
        // fails, while the other formats need no rate.
        kavrel_capture_meta defaults;
        kavrel_capture_meta_default(&defaults);
        write_capture(base, format, *in, meta ? *meta : defaults);
    });
}

// Runs without guarded, since file_count throws nothing: a format without files gives 0, and no
// last error is set.
int32_t kavrel_capture_file_count(kavrel_file_format format, int32_t channels) {
    return file_count(format, channels);
}

int32_t kavrel_capture_file_name(const char* base, kavrel_file_format format, int32_t index, char* out,
                                 size_t size) {
    return guarded([&] {
        require_pointer(base, "file name");
        require_pointer(out, "name output");
        const std::string name = file_name(base, format, index);
        // Strictly less, to leave a byte for the terminator: "a.npy" has 5 characters and needs a
        // size of 6. The copy below includes that null byte.
        require(name.size() < size, "the name " + name + " needs " + std::to_string(name.size() + 1) + " bytes");
        std::memcpy(out, name.c_str(), name.size() + 1);
    });
}

}  // extern "C"

// Pictures.
extern "C" {

int32_t kavrel_plot_spectrum(const char* png, const kavrel_samples* in, int32_t channel,
                             const kavrel_analysis_options* options, const char* title) {
    return guarded([&] {
        require_pointer(png, "picture name");
        require_pointer(options, "analysis options");
        // A negative channel is passed on to spectrum_picture as it is. It is no valid index, so
        // the samples are checked with channel 0 in its place.
        check_samples(in, channel < 0 ? 0 : channel);
        check_options(*options);
        if (in->samples < 16)
            fail(KAVREL_ANALYSIS_BAD_SAMPLES, "a spectrum picture needs at least 16 samples");
        // A null title is allowed and becomes an empty one, as a string cannot be built from null.
        plot::spectrum_picture(png, *in, channel, *options, title ? title : "");
    });
}

int32_t kavrel_plot_waveform(const char* png, const kavrel_samples* in, double rate_hz, int64_t first, int64_t count,
                             const char* title) {
    return guarded([&] {
        require_pointer(png, "picture name");
        check_samples(in, 0);
        plot::waveform_picture(png, *in, rate_hz, first, count, title ? title : "");
    });
}

int32_t kavrel_plot_capture(const char* png, const kavrel_samples* in, const kavrel_analysis_options* options,
                            const char* title) {
    return guarded([&] {
        require_pointer(png, "picture name");
        require_pointer(options, "analysis options");
        check_samples(in, 0);
        check_options(*options);
        require(in->channels <= 16, "a capture picture shows at most 16 channels");
        if (in->samples < 16) fail(KAVREL_ANALYSIS_BAD_SAMPLES, "a capture picture needs at least 16 samples");
        plot::capture_picture(png, *in, *options, title ? title : "");
    });
}

int32_t kavrel_plot_histogram(const char* png, const kavrel_histogram_result* histogram, const char* title) {
    return guarded([&] {
        require_pointer(png, "picture name");
        require_pointer(histogram, "histogram");
        plot::histogram_picture(png, *histogram, title ? title : "");
    });
}

void kavrel_heatmap_options_default(kavrel_heatmap_options* options) {
    if (!options) return;
    *options = {};
    options->x_step = 1;
    options->y_step = 1;
    options->log_scale = 1;
    options->floor = 1e-12;
}

int32_t kavrel_plot_heatmap(const char* png, const double* values, int32_t columns, int32_t rows,
                            const kavrel_heatmap_options* options) {
    return guarded([&] {
        require_pointer(png, "picture name");
        require_pointer(options, "heat map options");
        plot::heatmap_picture(png, values, columns, rows, *options);
    });
}

}  // extern "C"
