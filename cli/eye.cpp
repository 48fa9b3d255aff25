#include "cli/commands.h"
namespace kavrel::cli {
void add_eye_command(CLI::App& app, Context&, Action&) { app.add_subcommand("eye", "not yet"); }
}  // namespace kavrel::cli
