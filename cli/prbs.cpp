#include "cli/commands.h"
namespace kavrel::cli {
void add_prbs_command(CLI::App& app, Context&, Action&) { app.add_subcommand("prbs", "not yet"); }
}  // namespace kavrel::cli
