/*
 * Holds what the commands of one run share: the options, the virtual board and the opened board.
 * plug_virtual_boards checks the option combinations and has to run before a board is opened;
 * board() then opens one on first use and keeps it until close_board or the destructor. Opening
 * and closing run under library_output, so that the library's printing stays out of the answer
 * that result writes. Wrong options raise UsageError, failed calls raise Failure.
 */
#include "cli/context.h"

#include <unistd.h>

#include <cstdio>

#include "cli/common/status_text.h"
#include "cli/numbers.h"
#ifdef KAVREL_VIRTUAL_BACKENDS
#include "kavrel/emu.h"
#endif

namespace kavrel::cli {

namespace {

constexpr int32_t kRevisionD = 1;
constexpr int32_t kEarlyRevision = 0;
constexpr double kDefaultToneAmplitude = 0.5;

}  // namespace

void Context::plug_virtual_boards() {
    const GlobalOptions& o = options;
    const bool any = o.virtual_board || o.virtual_early;
    if (o.virtual_board && o.virtual_early) throw UsageError("--virtual and --virtual-early: choose one board");
    if (!any && (!o.virtual_source.empty() || !o.virtual_settings.empty() || !o.virtual_tones.empty()))
        throw UsageError("the --virtual-* options need --virtual or --virtual-early");
    if (!o.virtual_source.empty() && !o.virtual_tones.empty())
        throw UsageError("--virtual-source and --virtual-tones both set the capture source: choose one");
    if (!any) return;
    (void)virtual_tones();  // a malformed list is found before anything is plugged
#ifndef KAVREL_VIRTUAL_BACKENDS
    throw Failure("this build has no virtual boards (KAVREL_VIRTUAL_BACKENDS=OFF)");
#else
    // A negative id means that plugging failed; set_virtual_capture_source reads it as no virtual
    // board.
    virtual_board_ = kavrel_emu_plug(kVirtualSerial, o.virtual_board ? kRevisionD : kEarlyRevision);
    if (virtual_board_ < 0) throw Failure("cannot plug a virtual board");
    if (!o.virtual_source.empty() && kavrel_emu_set_source(virtual_board_, o.virtual_source.c_str()) != 0)
        throw UsageError("--virtual-source: the virtual board does not take '" + o.virtual_source + "'");
    for (const std::string& setting : o.virtual_settings) {
        const size_t eq = setting.find('=');
        // Position 0 would mean an empty name. An empty value gets past this check and is left to
        // parse_integer.
        if (eq == std::string::npos || eq == 0)
            throw UsageError("--virtual-set needs NAME=VALUE, not '" + setting + "'");
        const std::string name = setting.substr(0, eq);
        const int64_t value = parse_integer(setting.substr(eq + 1), "--virtual-set " + name);
        if (kavrel_emu_set(virtual_board_, name.c_str(), value) != 0)
            throw UsageError("--virtual-set: the virtual board has no setting '" + name + "'");
    }
#endif
}

std::vector<tool::VirtualTone> Context::virtual_tones() const {
    std::vector<tool::VirtualTone> tones;
    const std::string& text = options.virtual_tones;
    if (text.empty()) return tones;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        // For the last item comma is npos, so the count exceeds what is left and substr stops at
        // the end of the text.
        const std::string item = text.substr(start, comma - start);
        std::vector<double> parts;
        size_t p = 0;
        for (;;) {
            const size_t slash = item.find('/', p);
            parts.push_back(parse_real(item.substr(p, slash - p), "--virtual-tones"));
            if (slash == std::string::npos) break;
            p = slash + 1;
        }
        if (parts.size() > 3) throw UsageError("--virtual-tones: '" + item + "' is not F/A/R");
        tool::VirtualTone t;
        // Amplitude and noise are optional: "0.1/0.8,0.2" gives a tone of 0.1 at amplitude 0.8 and
        // one of 0.2 at 0.5, both without noise.
        t.frequency = parts[0];
        t.amplitude = parts.size() > 1 ? parts[1] : kDefaultToneAmplitude;
        t.noise = parts.size() > 2 ? parts[2] : 0.0;
        tones.push_back(t);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return tones;
}

void Context::set_virtual_capture_source(const tool::CaptureRequest& request) {
    if (virtual_board_ < 0 || options.virtual_tones.empty()) return;
    const auto tones = virtual_tones();
    // Fewer tones than channels are accepted, more are refused. The source text depends on the
    // request, so it has to be built again when the layout changes.
    if (tones.size() > static_cast<size_t>(request.channels))
        throw UsageError("--virtual-tones gives " + std::to_string(tones.size()) + " tones for " +
                         std::to_string(request.channels) + " channels");
#ifdef KAVREL_VIRTUAL_BACKENDS
    const std::string source = tool::virtual_tones_source(request, tones);
    if (kavrel_emu_set_source(virtual_board_, source.c_str()) != 0)
        throw UsageError("--virtual-tones: the virtual board does not take '" + source + "'");
#endif
}

tool::OpenBoard& Context::board() {
    if (board_) return *board_;
    tool::OpenBoard b;
    std::string error;
    int32_t status = 0;
    {
        // The enclosing block ends the redirection before a Failure can be thrown.
        const auto quiet = library_output();
        status = tool::open_board(options.serial, b, error);
    }
    if (status != 0)
        throw Failure(error.empty() ? tool::status_text(status) : error + " (" + tool::status_text(status) + ")");
    // Stored only after a successful open, so a failed one leaves board_ empty and the next call
    // tries again.
    board_ = b;
    return *board_;
}

void Context::close_board() {
    if (!board_) return;
    // Has to outlive the close call, since the redirection ends with this pointer.
    const auto quiet = library_output();
    tool::close_board(*board_);
    board_.reset();
}

Context::~Context() { close_board(); }

// The caller must keep the returned pointer; dropping it restores standard output at once.
std::unique_ptr<tool::LibraryOutput> Context::library_output() const {
    return std::make_unique<tool::LibraryOutput>(options.verbose ? tool::LibraryOutput::To::standard_error
                                                                 : tool::LibraryOutput::To::nowhere);
}

void Context::check(int32_t status, const std::string& what, int32_t ok) {
    if (status != ok) throw Failure(what + ": " + tool::status_text(status));
}

bool Context::progress_wanted() const { return !options.quiet && !options.json && isatty(STDERR_FILENO); }

// Call this with no LibraryOutput alive, or the answer goes wherever descriptor 1 points at that
// moment. Text gets a line feed only if it does not end in one, and empty text prints nothing.
void Context::result(const nlohmann::json& document, const std::string& text) const {
    if (options.json)
        std::printf("%s\n", document.dump(2).c_str());
    else if (!text.empty())
        std::printf("%s%s", text.c_str(), text.back() == '\n' ? "" : "\n");
    std::fflush(stdout);
}

}  // namespace kavrel::cli
