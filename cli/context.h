// What every command shares: the global options, the virtual boards they
// plug, the board a command works on, where the library's own printing goes,
// and how results and failures leave the program.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/common/board_access.h"
#include "cli/common/capture_session.h"
#include "cli/common/library_output.h"

namespace kavrel::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// A board call or a file failed: exit 1 with the message.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// The command line is wrong in a way only the command can see: exit 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline constexpr char kVirtualSerial[] = "VRTL0001";

struct GlobalOptions {
    std::string serial;
    bool virtual_board = false;
    bool virtual_early = false;
    std::string virtual_source;
    std::vector<std::string> virtual_settings;  // NAME=VALUE
    std::string virtual_tones;                  // F/A/R[,F/A/R...]
    bool json = false;
    bool quiet = false;
    bool verbose = false;
};

class Context {
public:
    GlobalOptions options;

    // Plugs the virtual board the options ask for (before any discovery).
    void plug_virtual_boards();
    // The virtual board's id, or -1 without one.
    int virtual_board() const { return virtual_board_; }
    // The tones of --virtual-tones (empty without the option).
    std::vector<tool::VirtualTone> virtual_tones() const;
    // Gives the virtual board the tones source for this capture's layout.
    void set_virtual_capture_source(const tool::CaptureRequest& request);

    // Opens the board of --serial (or the first): throws Failure.
    tool::OpenBoard& board();
    // The board's library, with `what` needing an export the caller checks.
    const tool::BoardLibrary& library() { return *board().library; }
    void close_board();

    // While alive, what the board library prints leaves standard output
    // (to standard error with --verbose, else nowhere).
    std::unique_ptr<tool::LibraryOutput> library_output() const;

    // Throws Failure "what: status N: meaning" unless status is `ok`.
    static void check(int32_t status, const std::string& what, int32_t ok = 0);

    // Progress bars are shown on a terminal without --quiet or --json.
    bool progress_wanted() const;

    // A result: the JSON document with --json, else the text (may be empty).
    void result(const nlohmann::json& document, const std::string& text) const;

    ~Context();

private:
    int virtual_board_ = -1;
    std::optional<tool::OpenBoard> board_;
};

}  // namespace kavrel::cli
