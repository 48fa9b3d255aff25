#include "cli/commands.h"
namespace kavrel::cli {
void add_errors_command(CLI::App& app, Context&, Action&) { app.add_subcommand("errors", "not yet"); }
}  // namespace kavrel::cli
