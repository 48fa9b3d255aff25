#include "cli/commands.h"
namespace kavrel::cli {
void add_play_command(CLI::App& app, Context&, Action&) { app.add_subcommand("play", "not yet"); }
}  // namespace kavrel::cli
