// kavrel capture: an ADC capture to files.
#include <chrono>
#include <cstdio>

#include "cli/commands.h"
#include "cli/numbers.h"
#include "cli/output_files.h"
#include "cli/progress_bar.h"

namespace kavrel::cli {

namespace {

constexpr auto kProgressDelay = std::chrono::seconds(1);  // short captures show no bar

// The defaults are text like the user's input, so both go through the same parsing in request_of.
struct CaptureOptions {
    std::string samples = "65536", channels = "1", rate = "245760000", bits = "16";
    std::string code = "offset", trigger = "software", format = "sigmf", output = "capture";
    std::string session, timeout = "10", plot;
};

// Turns the text into numbers and has the whole request checked before any board is opened. The
// limits of 1000 here are only coarse; check_capture_request has the last word on the combination.
tool::CaptureRequest request_of(const CaptureOptions& o) {
    tool::CaptureRequest r;
    r.samples = parse_u32(o.samples, "--samples");
    r.channels = static_cast<int>(parse_count(o.channels, "--channels", 1000));
    r.rate_hz = parse_real(o.rate, "--rate");
    r.bits = static_cast<int>(parse_count(o.bits, "--bits", 1000));
    // Any word other than "twos" means offset, and any trigger other than the two named below
    // means software; the parser's lists keep unknown words from getting this far.
    r.code = o.code == "twos" ? tool::CodeFormat::twos : tool::CodeFormat::offset;
    r.trigger = o.trigger == "hardware"    ? tool::TriggerSource::hardware
                : o.trigger == "immediate" ? tool::TriggerSource::immediate
                                           : tool::TriggerSource::software;
    r.timeout_s = parse_real(o.timeout, "--timeout");
    if (!(r.rate_hz > 0)) throw UsageError("--rate must be positive");
    if (std::string error; !tool::check_capture_request(r, error)) throw Failure("capture: " + error);
    return r;
}

// Everything that can be refused without a board comes first: numbers, format, folders and session
// file. The samples are then captured into memory, and files are written only once the capture has
// succeeded.
void run_capture(Context& context, const CaptureOptions& o) {
    tool::CaptureRequest request = request_of(o);
    const kavrel_file_format format = capture_format(o.format, request.bits);
    check_output_folder(o.output, "--output");
    if (!o.plot.empty()) check_output_folder(o.plot, "--plot");
    if (!o.session.empty())
        if (std::string error; !tool::read_session_file(o.session, request.session, error))
            throw Failure("--session: " + error);
    // Set before the board is first asked for below, because the source depends on the request.
    context.set_virtual_capture_source(request);

    const tool::OpenBoard& board = context.board();
    // Chooses which of the two vectors is used; the other stays empty throughout. The same flag
    // later selects the sample type for the files.
    const bool wide = tool::bit_packed(request.bits);
    std::vector<int16_t> narrow;
    std::vector<int32_t> wide_samples;
    // Multiplied as size_t because the product can pass 32 bits: 268435456 samples on 32 channels
    // make 8589934592.
    const size_t count = size_t{request.samples} * static_cast<size_t>(request.channels);
    ProgressBar bar("capture", context.progress_wanted(),
                    std::chrono::duration_cast<std::chrono::milliseconds>(kProgressDelay));
    const auto start = std::chrono::steady_clock::now();
    int32_t status = 0;
    std::string error;
    {
        // Lives only as long as this block, so it is released before a failure is thrown or the
        // bar is finished.
        const auto quiet = context.library_output();
        status = tool::run_capture(
            *board.library, request,
            [&] {
                // Memory is taken only when the capture asks for its target. The vector must not
                // be resized afterwards, since the pointer handed out would no longer be valid.
                if (wide) wide_samples.resize(count);
                else narrow.resize(count);
                // Exactly one of the two pointers is set, which tells the capture which sample
                // width to store.
                return tool::CaptureTarget{wide ? nullptr : narrow.data(), wide ? wide_samples.data() : nullptr};
            },
            [&](double f) { bar.update(f); }, error);
    }
    if (status != 0) throw Failure("capture: " + error);
    bar.finish();
    // Taken before any file is written or plotted, so it covers the capture and not the output.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    // Only points into the vector, which must stay alive and unchanged until the files and the
    // plot are done. Planar means one channel after another: with 65536 samples, channel 1 starts
    // at sample 65536.
    const kavrel_samples samples{wide ? static_cast<const void*>(wide_samples.data()) : narrow.data(),
                                 wide ? KAVREL_SAMPLE_I32 : KAVREL_SAMPLE_I16, request.samples, request.channels,
                                 KAVREL_LAYOUT_PLANAR};
    kavrel_capture_meta meta;
    kavrel_capture_meta_default(&meta);
    meta.rate_hz = request.rate_hz;
    meta.bits = request.bits;
    meta.code = request.code == tool::CodeFormat::twos ? KAVREL_CODE_TWOS : KAVREL_CODE_OFFSET;
    // Cuts a serial that is too long for the field and still ends it with a null.
    std::snprintf(meta.serial, sizeof meta.serial, "%s", board.info.serial.c_str());
    meta.firmware_version = board.info.firmware_version;
    // -1 records that the board reports no firmware type.
    meta.firmware_type = board.info.firmware_type ? static_cast<int64_t>(*board.info.firmware_type) : -1;
    check_analysis(kavrel_capture_write(o.output.c_str(), format, &samples, &meta), "capture files");
    // The write call does not return the names, so they are worked out from the same base, format
    // and channel count; all three must match the call above.
    std::vector<std::string> files = capture_file_names(o.output, format, request.channels);
    if (!o.plot.empty()) {
        kavrel_analysis_options options;
        kavrel_analysis_options_default(&options);
        options.rate_hz = request.rate_hz;
        options.bits = request.bits;
        const std::string title = "KAVREL72 " + board.info.serial + " capture";
        // Draws from the samples in memory, not from the files just written.
        check_analysis(kavrel_plot_capture(o.plot.c_str(), &samples, &options, title.c_str()), "--plot");
        files.push_back(o.plot);
    }

    // The fixed size is enough for the summary line alone, and snprintf cuts anything longer. File
    // names can be of any length and are therefore appended to the string.
    char head[200];
    std::snprintf(head, sizeof head, "captured %d x %u samples (%d bits, %s) from %s in %.3f s\n", request.channels,
                  request.samples, request.bits, o.code.c_str(), board.info.serial.c_str(), seconds);
    std::string text = head;
    for (const std::string& f : files) text += "wrote " + f + "\n";
    // The code is reported as the word given on the command line, and the file list includes the
    // plot when there is one.
    context.result({{"samples", request.samples},
                    {"channels", request.channels},
                    {"rate_hz", request.rate_hz},
                    {"bits", request.bits},
                    {"code", o.code},
                    {"serial", board.info.serial},
                    {"files", files},
                    {"seconds", seconds}},
                   text);
}

}  // namespace

// As with the analyze command, the parser fills the shared options only after this function has
// returned, so the callback must hold them.
void add_capture_command(CLI::App& app, Context& context, Action& action) {
    auto o = std::make_shared<CaptureOptions>();
    CLI::App* c = app.add_subcommand("capture", "ADC capture to files");
    c->add_option("-n,--samples", o->samples, "samples per channel (default 65536)")->type_name("N");
    c->add_option("-c,--channels", o->channels, "channels (default 1, at most 32)")->type_name("C");
    c->add_option("--rate", o->rate, "sample rate in Hz, recorded in the files (default 245760000)")->type_name("HZ");
    c->add_option("--bits", o->bits, "converter resolution (default 16; above 16 the files hold int32)")->type_name("N");
    c->add_option("--code", o->code, "converter code format (default offset)")->type_name("CODE")
        ->check(CLI::IsMember({"offset", "twos"}));
    c->add_option("--trigger", o->trigger, "software, hardware or immediate (default software)")->type_name("MODE")
        ->check(CLI::IsMember({"software", "hardware", "immediate"}));
    c->add_option("--format", o->format, "sigmf, npy, raw or csv (default sigmf)")->type_name("FORMAT")
        ->check(CLI::IsMember({"sigmf", "npy", "raw", "csv"}));
    c->add_option("-o,--output", o->output, "base name of the files (default capture)")->type_name("BASE");
    c->add_option("--session", o->session, "ADC session entries 'name = value', applied after the built ones")->type_name("FILE");
    c->add_option("--timeout", o->timeout, "seconds for the trigger and the capture (default 10)")->type_name("S");
    c->add_option("--plot", o->plot, "PNG of the waveform and spectrum of every channel")->type_name("PNG");
    c->footer(example("  kavrel capture -n 65536 -c 4 --bits 14 --format npy -o run1 --plot run1.png\n"
                      "  kavrel --virtual --virtual-tones 0.0123/0.5/0.0001 capture -o tone"));
    // Stores the run instead of starting it, so no board is opened while the command line is still
    // being parsed.
    c->callback([&context, &action, o] { action = [&context, o] { run_capture(context, *o); }; });
}

}  // namespace kavrel::cli
