// kavrel fpga load IMAGE: the FPGA image over the FX3 (revision D) or over
// JTAG (earlier board).
#include <chrono>
#include <cstdio>

#include "cli/commands.h"
#include "cli/image_file.h"
#include "cli/progress_bar.h"

namespace kavrel::cli {

namespace {

// Rough link rates, only for the progress bar of a load that cannot say.
constexpr double kFx3BytesPerSecond = 40e6;
constexpr double kJtagBytesPerSecond = 200e3;

void run_fpga_load(Context& context, const std::string& image) {
    const uint64_t size = check_image(image, ImageKind::fpga);
    const tool::OpenBoard& board = context.board();
    const bool early = board.info.revision == tool::Revision::early;
    ProgressBar bar("FPGA load", context.progress_wanted());
    const auto start = std::chrono::steady_clock::now();
    int32_t status = 0;
    {
        const auto quiet = context.library_output();
        status = run_timed([&](double f) { bar.update(f); },
                           static_cast<double>(size) / (early ? kJtagBytesPerSecond : kFx3BytesPerSecond),
                           [&] { return board.library->load_firmware(image.c_str()); });
    }
    Context::check(status, "fpga load " + image, KAVREL_FIRMWARE_LOADED);
    bar.finish();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    char text[300];
    std::snprintf(text, sizeof text, "loaded %s (%llu bytes) into the FPGA of %s over %s in %.3f s\n", image.c_str(),
                  static_cast<unsigned long long>(size), board.info.serial.c_str(), early ? "JTAG" : "the FX3",
                  seconds);
    context.result({{"image", image}, {"bytes", size}, {"serial", board.info.serial},
                    {"path", early ? "jtag" : "fx3"}, {"seconds", seconds}},
                   text);
}

}  // namespace

void add_fpga_command(CLI::App& app, Context& context, Action& action) {
    CLI::App* fpga = app.add_subcommand("fpga", "FPGA configuration");
    fpga->require_subcommand(1, 1);
    auto image = std::make_shared<std::string>();
    CLI::App* load = fpga->add_subcommand("load", "load an FPGA image (FX3 on revision D, JTAG on the earlier board)");
    load->add_option("IMAGE", *image, "the FPGA image file")->required();
    load->footer(example("  kavrel fpga load kavrel72_revd.rbf"));
    fpga->footer(example("  kavrel fpga load kavrel72_revd.rbf"));
    load->callback([&context, &action, image] { action = [&context, image] { run_fpga_load(context, *image); }; });
}

}  // namespace kavrel::cli
