/*
 * Registers the fx3 subcommand by name and description, without a callback.
 */
#include "cli/commands.h"
namespace kavrel::cli {
void add_fx3_command(CLI::App& app, Context&, Action&) { app.add_subcommand("fx3", "not yet"); }
}  // namespace kavrel::cli
