/*
 * Turns the argument list into a CommandLine that says what to do, with which options, or why the
 * arguments were refused. parse_command_line walks the arguments once and returns early for help,
 * version or the first error; parse_setting and parse_integer break down the values of
 * --virtual-set. Nothing is printed here: the texts and the error message are left to the caller.
 */
#include "capconsole/options.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace kavrel::capconsole {

const char kUsageLine[] =
    "usage: capconsole [--data-dir DIR] [--no-wait] [--virtual [--virtual-set NAME=VALUE]...] [--help] [--version]";

const char kHelpText[] =
    "Connects to board RE10RARa, runs one software-triggered capture of 4 x 65536\n"
    "samples and writes Capture0_Ch0.bin .. Capture0_Ch3.bin (raw 16-bit samples).\n"
    "The folder the files went to is named on standard error at the end.\n"
    "\n"
    "  --data-dir DIR           folder for the capture files (default: the current folder)\n"
    "  --no-wait                never wait for a key at the end\n"
    "  --virtual                plug a virtual board (serial RE10RARa, a tone per channel)\n"
    "  --virtual-set NAME=VALUE set a setting of that virtual board, for example\n"
    "                           software_trigger_ignored=1 (repeatable)\n"
    "  --help                   show this text\n"
    "  --version                show the version\n"
    "\n"
    "Exit status: 0 when the capture completed, 1 when a board call, the trigger\n"
    "wait or a capture file failed, 2 for a bad command line.\n";

namespace {

// Base 0 lets the prefix choose the base: "16", "0x10" and "020" all give 16. The value is left
// unchanged on failure.
bool parse_integer(const std::string& text, int64_t& value) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 0);
    // errno catches numbers outside the range of long long. The end check catches trailing text
    // such as "12x", and also text without digits, where end stays at the first character.
    if (errno != 0 || *end != '\0') return false;
    value = v;
    return true;
}

bool parse_setting(std::string_view text, VirtualSetting& out) {
    const size_t eq = text.find('=');
    // The name may not be empty, so "=1" is refused. Only the first '=' splits: "a=b=1" gives the
    // value "b=1", which parse_integer then rejects.
    if (eq == std::string_view::npos || eq == 0) return false;
    out.name = std::string(text.substr(0, eq));
    return parse_integer(std::string(text.substr(eq + 1)), out.value);
}

CommandLine usage_error(std::string message) {
    CommandLine c;
    c.action = Action::usage_error;
    c.error = std::move(message);
    return c;
}

}  // namespace

CommandLine parse_command_line(std::span<const char* const> arguments) {
    CommandLine c;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view arg = arguments[i];
        // Options that take a value accept it as the next argument or after '='.
        auto value_of = [&](std::string_view option, std::string& value) {
            if (arg == option) {
                if (i + 1 >= arguments.size()) return false;
                // Moves the loop's own index, so the value is not parsed again as an option.
                // Whatever follows is taken, even text that begins with dashes.
                value = arguments[++i];
                return true;
            }
            // Relies on is_option having matched first, which guarantees the '=' that the extra 1
            // skips: "--data-dir=out" gives "out" and "--data-dir=" gives an empty value.
            value = std::string(arg.substr(option.size() + 1));
            return true;
        };
        auto is_option = [&](std::string_view option) {
            // The option alone, or followed by '=' (an argument that begins with
            // the option and is not the option is longer, so the index holds).
            return arg == option || (arg.starts_with(option) && arg[option.size()] == '=');
        };

        std::string value;
        // Help and version end the parsing, so arguments after them are not checked, while a
        // mistake before them is still reported.
        if (arg == "--help" || arg == "-h") {
            c.action = Action::help;
            return c;
        } else if (arg == "--version") {
            c.action = Action::version;
            return c;
        } else if (arg == "--no-wait") {
            c.options.wait_for_key = false;
        } else if (arg == "--virtual") {
            c.options.virtual_board = true;
        } else if (is_option("--data-dir")) {
            if (!value_of("--data-dir", value) || value.empty()) return usage_error("--data-dir needs a folder");
            c.options.data_dir = value;
        } else if (is_option("--virtual-set")) {
            VirtualSetting setting;
            if (!value_of("--virtual-set", value) || !parse_setting(value, setting))
                return usage_error("--virtual-set needs NAME=VALUE with an integer VALUE");
            c.options.virtual_settings.push_back(std::move(setting));
        } else {
            return usage_error("unknown argument '" + std::string(arg) + "'");
        }
    }
    // Checked after the loop so that --virtual may stand before or after the settings that need
    // it.
    if (!c.options.virtual_settings.empty() && !c.options.virtual_board)
        return usage_error("--virtual-set needs --virtual");
    return c;
}

}  // namespace kavrel::capconsole
