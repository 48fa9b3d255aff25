// kavrel: the everyday command-line tool for KAVREL72 boards.
#include <cstdio>
#include <exception>

#include "cli/commands.h"

using namespace kavrel::cli;

namespace kavrel::cli {

// The leading newline sets the block apart from the help text above it.
std::string example(const std::string& lines) { return "\nExample:\n" + lines; }

namespace {

// The first word that is neither an option nor an option's value, when it
// names no command.
const char* unknown_command(CLI::App& app, int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") return nullptr;
        if (arg.starts_with("-")) {
            // An argument with '=' carries its own value, so the next word must not be skipped. An
            // option the app does not know gives null and is left for the parser to report.
            CLI::Option* option = arg.find('=') == std::string::npos ? app.get_option_no_throw(arg) : nullptr;
            // Flags expect no value, so the word after -q is still examined.
            if (option != nullptr && option->get_items_expected_min() > 0) ++i;  // its value
            continue;
        }
        // The empty filter makes CLI11 return every registered command; the call without an
        // argument returns only those already parsed.
        for (const CLI::App* command : app.get_subcommands({}))
            if (command->check_name(arg)) return nullptr;
        return argv[i];
    }
    return nullptr;
}

}  // namespace

}  // namespace kavrel::cli

int main(int argc, char** argv) {
    Context context;
    // The options are bound straight into the context, so parsing fills the fields that the
    // context uses later.
    GlobalOptions& g = context.options;
    CLI::App app{"kavrel: capture, analyse, play and check KAVREL72 boards", "kavrel"};
    app.require_subcommand(1, 1);
    // Global options may also follow the command.
    app.fallthrough();
    app.set_version_flag("--version", "kavrel " KAVREL_VERSION);
    app.add_option("--serial", g.serial, "board serial (default: the first board found)")->type_name("S");
    app.add_flag("--virtual", g.virtual_board, "plug a virtual revision-D board, serial VRTL0001, first");
    app.add_flag("--virtual-early", g.virtual_early, "plug a virtual earlier-revision board instead");
    app.add_option("--virtual-source", g.virtual_source, "the virtual board's capture source description")->type_name("DESC");
    app.add_option("--virtual-set", g.virtual_settings, "NAME=VALUE setting of the virtual board (repeatable)")->type_name("NAME=VALUE");
    app.add_option("--virtual-tones", g.virtual_tones,
                   "F/A/R[,F/A/R...]: one tone per channel (cycles per sample, amplitude and noise RMS as "
                   "fractions of full scale) in the capture's own layout")->type_name("F/A/R,...");
    app.add_flag("--json", g.json, "print one JSON document on standard output");
    app.add_flag("-q,--quiet", g.quiet, "no progress bars");
    app.add_flag("-v,--verbose", g.verbose, "show what the board library prints (on standard error)");
    app.footer(example("  kavrel --virtual list\n  kavrel --virtual --virtual-tones 0.01/0.5/0 capture -o tone\n"
                       "  kavrel analyze tone.sigmf-meta --plot tone.png\n"
                       "\nExit status: 0 done, 1 the board or a file failed, 2 bad command line."));

    Action action;
    // These calls come after the app's settings because CLI11 subcommands inherit fallthrough when
    // they are created, and before unknown_command, which compares against the registered names.
    add_list_command(app, context, action);
    add_info_command(app, context, action);
    add_capture_command(app, context, action);
    add_analyze_command(app, context, action);
    add_play_command(app, context, action);
    add_eye_command(app, context, action);
    add_prbs_command(app, context, action);
    add_errors_command(app, context, action);
    add_reg_command(app, context, action);
    add_fpga_command(app, context, action);
    add_fx3_command(app, context, action);
    add_pll_command(app, context, action);

    // CLI11 would only say that a command is missing.
    if (const char* unknown = unknown_command(app, argc, argv)) {
        std::fprintf(stderr, "kavrel: unknown command '%s'\nRun with --help for the commands.\n", unknown);
        return kExitUsage;
    }
    try {
        // Parsing also runs the chosen command's callback, but that only fills action; no board is
        // touched yet.
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 also throws for --help and --version, with code 0. exit prints the fitting text,
        // and any other code becomes the usage status.
        const int code = app.exit(e);
        return code == 0 ? kExitOk : kExitUsage;
    }
    try {
        // Needs the parsed options, and must come before the action so that the command can find
        // the virtual boards.
        context.plug_virtual_boards();
        if (action) action();
    } catch (const UsageError& e) {
        std::fprintf(stderr, "kavrel: %s\n", e.what());
        return kExitUsage;
    } catch (const Failure& e) {
        // Pushes out any buffered result first, so the error message follows it when both streams
        // go to the same place.
        std::fflush(stdout);
        std::fprintf(stderr, "kavrel: %s\n", e.what());
        return kExitFailed;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "kavrel: not enough memory\n");
        return kExitFailed;
    }
    return kExitOk;
}
