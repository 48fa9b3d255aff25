// kavrel info: one board in detail.
#include <cstdio>

#include "cli/commands.h"

namespace kavrel::cli {

namespace {

// Bit 0 of this register is what run_info shows as the lock state.
constexpr uint32_t kPllStatus = 0x801004;

void run_info(Context& context) {
    const tool::OpenBoard& board = context.board();
    const tool::BoardLibrary& lib = *board.library;
    const tool::BoardInfo& b = board.info;
    int32_t major = 0, minor = 0;
    uint64_t reference_clock = 0;
    // Stays empty when the library has no register read or the read fails. That is kept apart from
    // a register that was read and shows no lock.
    std::optional<uint32_t> pll_status;
    {
        const auto quiet = context.library_output();
        lib.dll_version(&major, &minor);
        // A library without this function leaves the clock at 0. Where it exists, its status goes
        // through Context::check, unlike the PLL read below, whose failure only leaves the field
        // unknown.
        if (lib.reference_clock) Context::check(lib.reference_clock(&reference_clock), "reference clock");
        uint32_t value = 0;
        if (lib.read_register && lib.read_register(kPllStatus, &value, 4) == 0) pll_status = value;
    }
    nlohmann::json document = {
        {"serial", b.serial},
        {"revision", tool::revision_name(b.revision)},
        {"family", b.family},
        {"firmware_version", b.firmware_version},
        {"firmware_type", b.firmware_type ? nlohmann::json(*b.firmware_type) : nlohmann::json(nullptr)},
        {"fx3", b.fx3},
        {"ftdi_ports", b.ftdi_ports},
        {"library_version", std::to_string(major) + "." + std::to_string(minor)},
        {"reference_clock", reference_clock},
        {"pll_locked", pll_status ? nlohmann::json((*pll_status & 1) != 0) : nlohmann::json(nullptr)},
    };
    char text[512];
    char type[16] = "-";
    // JSON carries the type as a number, the text as hexadecimal. The longest form, 0x and eight
    // digits, fits the 16 bytes; a board without a type keeps the dash.
    if (b.firmware_type) std::snprintf(type, sizeof type, "0x%X", *b.firmware_type);
    std::snprintf(text, sizeof text,
                  "serial            %s\nrevision          %s\nfamily            %d\nfirmware version  %d\n"
                  "firmware type     %s\nFX3               %s\nFTDI ports        %d\nlibrary version   %d.%d\n"
                  "reference clock   %llu\nfabric PLL        %s\n",
                  b.serial.c_str(), tool::revision_name(b.revision), b.family, b.firmware_version, type,
                  b.fx3 ? "answers" : "none", b.ftdi_ports, major, minor,
                  static_cast<unsigned long long>(reference_clock),
                  !pll_status ? "not readable on this board" : (*pll_status & 1) ? "locked" : "not locked");
    context.result(document, text);
}

}  // namespace

void add_info_command(CLI::App& app, Context& context, Action& action) {
    CLI::App* info = app.add_subcommand("info", "one board in detail (identity, reference clock, PLL status)");
    info->footer(example("  kavrel --serial RE10RARa info\n  kavrel --virtual info --json"));
    // There are no options of its own to keep alive, so the stored action captures just the
    // context, which main owns.
    info->callback([&context, &action] { action = [&context] { run_info(context); }; });
}

}  // namespace kavrel::cli
