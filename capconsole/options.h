// The console's command line. Without arguments the run uses the current
// folder and whatever boards the platform layer finds.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kavrel::capconsole {

struct VirtualSetting {
    std::string name;
    int64_t value;
};

struct Options {
    std::string data_dir;  // empty: the current folder
    bool wait_for_key = true;  // --no-wait: a script on a terminal is never held
    bool virtual_board = false;
    std::vector<VirtualSetting> virtual_settings;
};

enum class Action { run, help, version, usage_error };

struct CommandLine {
    Action action = Action::run;
    Options options;
    std::string error;  // for Action::usage_error
};

CommandLine parse_command_line(std::span<const char* const> arguments);

extern const char kUsageLine[];
extern const char kHelpText[];

// Process exit statuses.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitRunFailed = 1;  // a board call, the trigger wait or a file failed
inline constexpr int kExitUsage = 2;

}  // namespace kavrel::capconsole
