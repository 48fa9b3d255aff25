// Each command adds its subcommand to the program; the subcommand's callback
// leaves the work in `action`, which main runs once parsing succeeded.
#pragma once

#include <functional>

#include <CLI/CLI.hpp>

#include "cli/context.h"

namespace kavrel::cli {

using Action = std::function<void()>;

void add_list_command(CLI::App& app, Context& context, Action& action);
void add_info_command(CLI::App& app, Context& context, Action& action);
void add_capture_command(CLI::App& app, Context& context, Action& action);
void add_analyze_command(CLI::App& app, Context& context, Action& action);
void add_play_command(CLI::App& app, Context& context, Action& action);
void add_eye_command(CLI::App& app, Context& context, Action& action);
void add_prbs_command(CLI::App& app, Context& context, Action& action);
void add_errors_command(CLI::App& app, Context& context, Action& action);
void add_reg_command(CLI::App& app, Context& context, Action& action);
void add_fpga_command(CLI::App& app, Context& context, Action& action);
void add_fx3_command(CLI::App& app, Context& context, Action& action);
void add_pll_command(CLI::App& app, Context& context, Action& action);

// "Example:\n  kavrel ...": the footer of a command's --help.
std::string example(const std::string& lines);

}  // namespace kavrel::cli
