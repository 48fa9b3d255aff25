// capconsole: one timed capture from board RE10RARa into four raw files.
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>

#include "capconsole/capture_run.h"
#include "capconsole/options.h"
#include "capconsole/virtual_board.h"

using namespace kavrel::capconsole;

namespace {

// A missing folder is found before the board is touched, so no capture is
// made only to be lost.
bool data_folder_usable(const std::string& folder) {
    std::error_code ec;
    if (std::filesystem::is_directory(folder.empty() ? "." : folder, ec)) return true;
    std::fprintf(stderr, "capconsole: data folder '%s' does not exist or is not a folder\n", folder.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const CommandLine command = parse_command_line({argv + 1, static_cast<size_t>(argc > 0 ? argc - 1 : 0)});
    switch (command.action) {
        case Action::help:
            std::printf("%s\n\n%s", kUsageLine, kHelpText);
            return kExitSuccess;
        case Action::version:
            std::printf("capconsole %s\n", KAVREL_VERSION);
            return kExitSuccess;
        case Action::usage_error:
            std::fprintf(stderr, "capconsole: %s\n%s\n", command.error.c_str(), kUsageLine);
            return kExitUsage;
        case Action::run:
            break;
    }
    const Options& options = command.options;
    if (!data_folder_usable(options.data_dir)) return kExitRunFailed;
    if (std::string error; options.virtual_board && !plug_virtual_board(options.virtual_settings, error)) {
        std::fprintf(stderr, "capconsole: %s\n", error.c_str());
        return kExitUsage;
    }
    return run_capture(options.data_dir, options.wait_for_key);
}
