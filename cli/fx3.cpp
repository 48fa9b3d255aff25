// kavrel fx3 load IMAGE: FX3 firmware into the controller's RAM.
#include <chrono>
#include <cstdio>

#include "cli/commands.h"
#include "cli/common/status_text.h"
#include "cli/image_file.h"
#include "cli/progress_bar.h"
#include "kavrel/hostlink.h"

namespace kavrel::cli {

namespace {

constexpr double kBootLoaderBytesPerSecond = 1e6;  // only for the progress bar

void run_fx3_load(Context& context, const std::string& image) {
    const uint64_t size = check_image(image, ImageKind::fx3);
    const tool::OpenBoard& board = context.board();
    if (board.info.revision == tool::Revision::early) throw Failure("fx3 load: the earlier board has no FX3");
    const std::string serial = board.info.serial;
    // The load talks to the controller's boot loader through a device of its
    // own; the board's session is closed first.
    context.close_board();
    ProgressBar bar("FX3 load", context.progress_wanted());
    const auto start = std::chrono::steady_clock::now();
    const int32_t status = run_timed([&](double f) { bar.update(f); },
                                     static_cast<double>(size) / kBootLoaderBytesPerSecond,
                                     [&] { return Dwld_Fw_To_FX3_RAM(image.c_str()); });
    Context::check(status, "fx3 load " + image);
    bar.finish();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    char text[300];
    std::snprintf(text, sizeof text, "loaded %s (%llu bytes) into the FX3 RAM of %s in %.3f s\n", image.c_str(),
                  static_cast<unsigned long long>(size), serial.c_str(), seconds);
    context.result({{"image", image}, {"bytes", size}, {"serial", serial}, {"seconds", seconds}}, text);
}

}  // namespace

void add_fx3_command(CLI::App& app, Context& context, Action& action) {
    CLI::App* fx3 = app.add_subcommand("fx3", "FX3 controller");
    fx3->require_subcommand(1, 1);
    auto image = std::make_shared<std::string>();
    CLI::App* load = fx3->add_subcommand("load", "load an FX3 firmware image (\"CY\" boot image) into its RAM");
    load->add_option("IMAGE", *image, "the FX3 boot image")->required();
    load->footer(example("  kavrel fx3 load kavrel72_fx3.img"));
    fx3->footer(example("  kavrel fx3 load kavrel72_fx3.img"));
    load->callback([&context, &action, image] { action = [&context, image] { run_fx3_load(context, *image); }; });
}

}  // namespace kavrel::cli
