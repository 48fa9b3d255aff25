// kavrel analyze FILE...: converter metrics of captured files.
#include <cstdio>
#include <memory>

#include "cli/commands.h"
#include "cli/numbers.h"
#include "cli/output_files.h"

namespace kavrel::cli {

namespace {

// The option is an order, not a count: order 1 is the fundamental itself, so N harmonics end at
// order N + 1.
constexpr int kMaxHarmonicOrder = KAVREL_ANALYSIS_MAX_HARMONICS + 1;

// Values stay as text until run_analyze parses them, so that an empty string can mean "not given"
// and an error can name its option.
struct AnalyzeOptions {
    std::vector<std::string> files;
    std::string rate, bits, channel, window = "blackman-harris", harmonics = "6", ssb, fundamental, plot, format;
};

struct CaptureDeleter {
    void operator()(kavrel_capture* c) const { kavrel_capture_free(c); }
};
using CapturePtr = std::unique_ptr<kavrel_capture, CaptureDeleter>;

// The library allocates the JSON and the plain text, so both go back through its own free
// function, not delete.
struct TextDeleter {
    void operator()(char* t) const { kavrel_analysis_free(t); }
};
using Text = std::unique_ptr<char, TextDeleter>;

// Without --format the library is left to determine the format; only i16 and i32 force a raw
// reading. The caller owns the returned capture.
CapturePtr read_capture(const std::string& path, const std::string& format) {
    kavrel_file_format f = KAVREL_FORMAT_AUTO;
    if (format == "i16") f = KAVREL_FORMAT_RAW_I16;
    else if (format == "i32") f = KAVREL_FORMAT_RAW_I32;
    kavrel_capture* capture = nullptr;
    check_analysis(kavrel_capture_read(path.c_str(), f, &capture), path);
    return CapturePtr(capture);
}

// Checks all options before the first file is read, then analyses file by file and channel by
// channel, collecting the JSON document and the plain text side by side.
void run_analyze(Context& context, const AnalyzeOptions& o) {
    kavrel_analysis_options base;
    kavrel_analysis_options_default(&base);
    kavrel_window window = KAVREL_WINDOW_BLACKMAN_HARRIS;
    // Maps the name to the library's value. The parser's own list of names has already been
    // applied when the command comes from the command line.
    if (kavrel_window_from_name(o.window.c_str(), &window) != KAVREL_ANALYSIS_OK)
        throw UsageError("--window: '" + o.window + "' is not blackman-harris, hann or rect");
    base.window = window;
    base.harmonics = static_cast<int32_t>(parse_count(o.harmonics, "--harmonics", kMaxHarmonicOrder));
    // parse_count is given only an upper limit, so zero is turned away here.
    if (base.harmonics < 1) throw UsageError("--harmonics must be 1 to " + std::to_string(kMaxHarmonicOrder));
    if (!o.ssb.empty()) base.ssb = static_cast<int32_t>(parse_count(o.ssb, "--ssb", 1 << 20));
    if (!o.fundamental.empty()) {
        base.has_fundamental = 1;
        base.fundamental_hz = parse_real(o.fundamental, "--fundamental");
    }
    const double rate = o.rate.empty() ? 0 : parse_real(o.rate, "--rate");
    // Written as a negated comparison so that a NaN, which is not greater than zero, is refused
    // too.
    if (!o.rate.empty() && !(rate > 0)) throw UsageError("--rate must be positive");
    const int bits = o.bits.empty() ? 0 : static_cast<int>(parse_count(o.bits, "--bits", 32));
    if (!o.bits.empty() && bits < 1) throw UsageError("--bits must be 1 to 32");
    // -1 stands for all channels, both in the loop below and in the plot call.
    const int64_t only_channel =
        o.channel.empty() ? -1 : static_cast<int64_t>(parse_count(o.channel, "--channel", 1000));
    if (!o.plot.empty()) {
        // Each file would be drawn to the same PNG, so only one is accepted.
        if (o.files.size() > 1) throw UsageError("--plot draws one file: give one FILE");
        check_output_folder(o.plot, "--plot");
    }

    nlohmann::json document = {{"channels", nlohmann::json::array()}};
    std::string text;
    for (const std::string& path : o.files) {
        const CapturePtr capture = read_capture(path, o.format);
        // A fresh copy for each file keeps the rate and resolution found in one from carrying over
        // to the next. An option wins over the file's value, and a fixed default comes last. With
        // the default rate of 1, frequencies read as fractions of the sample rate: a tone at a
        // quarter of it shows as 0.25.
        kavrel_analysis_options options = base;
        // SigMF and our own files carry rate and resolution; raw files do not.
        options.rate_hz = rate > 0 ? rate : capture->meta.rate_hz > 0 ? capture->meta.rate_hz : 1.0;
        options.bits = bits > 0 ? bits : capture->meta.bits > 0 ? capture->meta.bits : 16;
        const int32_t channels = capture->samples.channels;
        // Channels count from 0, so --channel 2 fails on a file with two channels. The -1 for all
        // channels passes.
        if (only_channel >= channels)
            throw Failure(path + ": --channel " + std::to_string(only_channel) + " but the file holds " +
                          std::to_string(channels) + " channel" + (channels == 1 ? "" : "s"));
        for (int32_t c = 0; c < channels; ++c) {
            if (only_channel >= 0 && c != only_channel) continue;
            kavrel_analysis_result result;
            check_analysis(kavrel_analyze(&capture->samples, c, &options, &result),
                           path + " channel " + std::to_string(c));
            char* json = nullptr;
            check_analysis(kavrel_analysis_result_json(&result, &json), "metrics");
            // Owned before it is parsed, so that the text is freed even if the parse throws.
            const Text json_text(json);
            nlohmann::json entry = nlohmann::json::parse(json_text.get());
            entry["file"] = path;
            document["channels"].push_back(entry);
            char* lines = nullptr;
            check_analysis(kavrel_analysis_result_text(&result, &lines), "metrics");
            const Text lines_text(lines);
            text += path + ", " + lines_text.get();
            // Adds a line end only where the library's text lacks one, so that the next entry
            // starts on its own line.
            if (!text.empty() && text.back() != '\n') text += '\n';
        }
        if (!o.plot.empty()) {
            const std::string title = path;
            // Uses the options as resolved for this file, so the picture rests on the same rate
            // and resolution as the metrics.
            check_analysis(kavrel_plot_spectrum(o.plot.c_str(), &capture->samples, static_cast<int32_t>(only_channel),
                                                &options, title.c_str()),
                           "--plot");
            text += "wrote " + o.plot + "\n";
        }
    }
    // Handed over once, after the last file: a failure on a later file leaves the earlier metrics
    // unreported.
    context.result(document, text);
}

}  // namespace

// The options are shared because the parser writes into them after this function has returned; the
// callback's copy of the pointer keeps them alive.
void add_analyze_command(CLI::App& app, Context& context, Action& action) {
    auto o = std::make_shared<AnalyzeOptions>();
    CLI::App* a = app.add_subcommand("analyze", "converter metrics of captured files (SigMF, .npy, raw, CSV)");
    a->add_option("FILE", o->files, "capture files")->required();
    a->add_option("--rate", o->rate, "sample rate in Hz (default: from the file, else 1)")->type_name("HZ");
    a->add_option("--bits", o->bits, "converter resolution (default: from the file, else 16)")->type_name("N");
    a->add_option("--channel", o->channel, "only this channel (from 0; default all)")->type_name("C");
    a->add_option("--window", o->window, "blackman-harris, hann or rect (default blackman-harris)")->type_name("WINDOW")
        ->check(CLI::IsMember({"blackman-harris", "hann", "rect"}));
    a->add_option("--harmonics", o->harmonics, "highest harmonic order (default 6)")->type_name("H");
    a->add_option("--ssb", o->ssb, "bins each side of a tone (default: the window's main lobe)")->type_name("BINS");
    a->add_option("--fundamental", o->fundamental, "fundamental in Hz (default: the largest tone)")->type_name("HZ");
    a->add_option("--plot", o->plot, "PNG of the spectrum with the metrics")->type_name("PNG");
    a->add_option("--format", o->format, "raw files: i16 or i32 (default i16)")->type_name("FORMAT")->check(CLI::IsMember({"i16", "i32"}));
    a->footer(example("  kavrel analyze capture.sigmf-meta --plot spectrum.png\n"
                      "  kavrel analyze run1.npy --channel 2 --window hann --json\n"
                      "  kavrel analyze capture_ch0.bin --format i16 --rate 245.76e6 --bits 14"));
    // Parsing only stores the action, and whoever holds it runs it later. context and action are
    // held by reference and must outlive that use.
    a->callback([&context, &action, o] { action = [&context, o] { run_analyze(context, *o); }; });
}

}  // namespace kavrel::cli
