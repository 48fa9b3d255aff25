#include "cli/commands.h"
namespace kavrel::cli {
void add_pll_command(CLI::App& app, Context&, Action&) { app.add_subcommand("pll", "not yet"); }
}  // namespace kavrel::cli
