/*
 * Registers the fpga subcommand by name and description, without a callback.
 */
#include "cli/commands.h"
namespace kavrel::cli {
void add_fpga_command(CLI::App& app, Context&, Action&) { app.add_subcommand("fpga", "not yet"); }
}  // namespace kavrel::cli
