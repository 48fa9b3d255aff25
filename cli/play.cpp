// kavrel play (FILE | --tone F,...): DAC playback of a file or of
// synthesised coherent tones.
#include <cmath>
#include <cstdio>
#include <memory>

#include "cli/commands.h"
#include "cli/common/playback.h"
#include "cli/numbers.h"
#include "cli/output_files.h"
#include "cli/progress_bar.h"

namespace kavrel::cli {

namespace {

// Numbers stay text until run_play, so that the parsers can name the option in their message and
// accept forms such as 245.76e6.
struct PlayOptions {
    std::string file, tones, rate = "245760000", samples = "65536", amplitude = "-1", bits = "16", code = "offset";
    std::string channels = "1";
    bool once = false, trigger = false;
};

struct CaptureDeleter {
    void operator()(kavrel_capture* c) const { kavrel_capture_free(c); }
};

// Decides by the name alone, without opening the file. The match is case sensitive, and a path
// with none of these endings counts as text.
bool is_text_pattern(const std::string& path) {
    for (const char* suffix : {".npy", ".sigmf-meta", ".sigmf-data", ".sigmf"})
        if (path.ends_with(suffix)) return false;
    return true;
}

// The converter values of a SigMF or .npy file, planar.
std::vector<int32_t> file_values(const std::string& path, int& channels, int& bits, bool bits_given) {
    kavrel_capture* raw = nullptr;
    check_analysis(kavrel_capture_read(path.c_str(), KAVREL_FORMAT_AUTO, &raw), path);
    // Ownership starts here, so the throws further down still free the capture. The values are
    // copied out because the capture ends with this function.
    const std::unique_ptr<kavrel_capture, CaptureDeleter> capture(raw);
    const kavrel_samples& s = capture->samples;
    channels = s.channels;
    // A file that states no resolution leaves bits as the caller set it.
    if (!bits_given && capture->meta.bits > 0) bits = capture->meta.bits;
    if (bits > tool::kMaxPlaybackBits)
        throw Failure(path + " holds " + std::to_string(bits) + "-bit samples; the DAC takes at most 16 bits");
    // s.samples counts per channel: 1000 samples on 2 channels give 2000 values.
    const size_t count = static_cast<size_t>(s.samples) * static_cast<size_t>(s.channels);
    std::vector<int32_t> values(count);
    for (size_t i = 0; i < count; ++i) {
        double v = 0;
        switch (s.type) {
            case KAVREL_SAMPLE_I16: v = static_cast<const int16_t*>(s.data)[i]; break;
            case KAVREL_SAMPLE_I32: v = static_cast<const int32_t*>(s.data)[i]; break;
            case KAVREL_SAMPLE_F64: v = static_cast<const double*>(s.data)[i]; break;
        }
        if (!std::isfinite(v)) throw Failure(path + ": sample " + std::to_string(i) + " is not a number");
        // lround rounds halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3. The clamp
        // keeps the result within int32, and its limits are long because std::clamp needs all its
        // arguments of one type.
        values[i] = static_cast<int32_t>(std::clamp(std::lround(v), -(1L << 31), (1L << 31) - 1));
    }
    return values;
}

// Goes through three stages: check the options and build the samples, upload and start the
// pattern, then report. Tones and capture files end up in values, while a text pattern goes to the
// playback call by its path.
void run_play(Context& context, const PlayOptions& o) {
    // Equal emptiness means that both were given or neither was, and both cases are refused.
    if (o.file.empty() == o.tones.empty()) throw UsageError("play needs a FILE or --tone, not both");
    tool::PlaybackRequest request;
    // The bound of 1000 keeps the cast to int in range. The limits of the playback itself are left
    // to check_playback_request.
    request.bits = static_cast<int>(parse_count(o.bits, "--bits", 1000));
    request.code = o.code == "twos" ? tool::CodeFormat::twos : tool::CodeFormat::offset;
    request.loop = !o.once;
    request.wait_for_trigger = o.trigger;
    request.channels = static_cast<int>(parse_count(o.channels, "--channels", 1000));
    // The rate is parsed for files too, so a malformed --rate stops any playback, although only
    // the tones use the value.
    const double rate = parse_real(o.rate, "--rate");
    if (!(rate > 0)) throw UsageError("--rate must be positive");

    std::vector<int32_t> values;
    std::vector<double> used;
    size_t samples = 0;
    // With a text pattern neither branch below runs: values stays empty and samples stays 0 until
    // the upload has counted the lines.
    const bool text = !o.file.empty() && is_text_pattern(o.file);
    if (!o.tones.empty()) {
        samples = parse_count(o.samples, "--samples", UINT32_MAX);
        const double amplitude = parse_real(o.amplitude, "--amplitude");
        const std::vector<double> wanted = parse_real_list(o.tones, "--tone");
        // Comes before the sample buffer is allocated, so a refused length costs no memory.
        if (std::string error; !tool::check_playback_request(request, samples, error)) throw Failure("play: " + error);
        std::vector<int32_t> one(samples);
        used.resize(wanted.size());
        // One channel is synthesised as two's complement whatever --code says; the chosen code is
        // applied later by board_pattern. used receives one frequency per wanted tone, so it must
        // be sized beforehand.
        check_analysis(kavrel_tone_synthesize(wanted.data(), static_cast<int32_t>(wanted.size()), rate,
                                              static_cast<int64_t>(samples), amplitude, request.bits,
                                              KAVREL_CODE_TWOS, KAVREL_SAMPLE_I32, one.data(), used.data()),
                       "--tone");
        // The channels follow one another whole, in the same planar order as file_values gives.
        // With 65536 samples and 2 channels values holds 131072 entries, the second half a copy of
        // the first.
        for (int c = 0; c < request.channels; ++c) values.insert(values.end(), one.begin(), one.end());
    } else if (!text) {
        // The file sets channels and bits through the references, so the request check that
        // follows must come after this call.
        values = file_values(o.file, request.channels, request.bits, false);
        samples = values.size() / static_cast<size_t>(request.channels);
        if (std::string error; !tool::check_playback_request(request, samples, error))
            throw Failure("play " + o.file + ": " + error);
    }

    // The board is asked for only now, so bad options, tones or capture files fail before it is
    // needed.
    const tool::OpenBoard& board = context.board();
    // Declared outside the block below so that it outlives the upload: a Failure thrown later
    // destroys it, and its destructor then ends the bar's line.
    ProgressBar bar("upload", context.progress_wanted());
    int32_t status = 0;
    std::string error;
    uint32_t lines = 0;
    {
        // The inner block limits the life of this object to the library calls, so it is gone
        // before the result is printed.
        const auto quiet = context.library_output();
        if (text) {
            status = tool::run_text_playback(*board.library, request, o.file, [&](double f) { bar.update(f); }, lines,
                                             error);
            // Each line of a text pattern is one sample per channel, so the line count serves as
            // the sample count in the report.
            samples = lines;
        } else {
            const std::vector<uint8_t> pattern =
                tool::board_pattern(values, request.channels, request.bits, request.code);
            status = tool::run_playback(*board.library, request, pattern, [&](double f) { bar.update(f); }, error);
        }
    }
    if (status != 0) throw Failure("play: " + error);
    // Ends the bar's line before the report is written.
    bar.finish();

    std::string out;
    char line[200];
    // used is empty for files, so only tones get these lines. The list is parsed again because
    // wanted went out of scope, and its order matches used.
    for (size_t i = 0; i < used.size(); ++i) {
        std::snprintf(line, sizeof line, "tone %.9g Hz -> %.9g Hz (coherent with %zu samples)\n",
                      parse_real_list(o.tones, "--tone")[i], used[i], samples);
        out += line;
    }
    std::snprintf(line, sizeof line, "playing %zu samples x %d channel%s (%d bits, %s) %s%s on %s\n", samples,
                  request.channels, request.channels == 1 ? "" : "s", request.bits, o.code.c_str(),
                  request.loop ? "in a loop" : "once", request.wait_for_trigger ? " after the trigger" : "",
                  board.info.serial.c_str());
    out += line;
    context.result({{"tones_hz", used},
                    {"samples", samples},
                    {"channels", request.channels},
                    {"bits", request.bits},
                    {"code", o.code},
                    {"loop", request.loop},
                    {"trigger", request.wait_for_trigger}},
                   out);
}

}  // namespace

void add_play_command(CLI::App& app, Context& context, Action& action) {
    auto o = std::make_shared<PlayOptions>();
    CLI::App* p = app.add_subcommand("play", "DAC playback of a file (SigMF, .npy, text pattern) or of tones");
    p->add_option("FILE", o->file, "SigMF or .npy capture, or a text pattern (a column per channel, 16-bit scale)");
    p->add_option("--tone", o->tones, "F[,F...]: coherent tones in Hz, summed")->type_name("F,...");
    p->add_option("--rate", o->rate, "sample rate in Hz (default 245760000)")->type_name("HZ");
    p->add_option("-n,--samples", o->samples, "pattern length per channel for --tone (default 65536)")->type_name("N");
    p->add_option("--amplitude", o->amplitude, "total peak of the tones in dBFS (default -1)")->type_name("DBFS");
    p->add_option("--bits", o->bits, "DAC resolution, at most 16 (default 16, or the file's)")->type_name("N");
    // The check lets only these two words through, so run_play can treat whatever is not "twos" as
    // offset.
    p->add_option("--code", o->code, "offset or twos (default offset)")->type_name("CODE")->check(CLI::IsMember({"offset", "twos"}));
    p->add_option("-c,--channels", o->channels, "channels for --tone or a text pattern (default 1)")->type_name("C");
    p->add_flag("--once", o->once, "play once (default: loop)");
    p->add_flag("--trigger", o->trigger, "wait for the hardware trigger input before playing");
    p->footer(example("  kavrel play --tone 10e6,12.5e6 --rate 245.76e6 -n 65536\n"
                      "  kavrel play capture.sigmf-meta --once\n  kavrel play pattern.txt -c 2 --code twos"));
    // The callback stores the run and does not start it. The options are held by shared pointer
    // because they must outlive this function; context and action are held by reference, so they
    // must outlive the parser and the stored run.
    p->callback([&context, &action, o] { action = [&context, o] { run_play(context, *o); }; });
}

}  // namespace kavrel::cli
