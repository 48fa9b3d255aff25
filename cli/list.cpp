// kavrel list: the boards found.
#include <cstdio>

#include "cli/commands.h"
#include "cli/common/status_text.h"

namespace kavrel::cli {

namespace {

// An absent firmware type becomes null, so the key is present for every board.
nlohmann::json board_json(const tool::BoardInfo& b) {
    return {{"serial", b.serial},
            {"revision", tool::revision_name(b.revision)},
            {"family", b.family},
            {"firmware_version", b.firmware_version},
            {"firmware_type", b.firmware_type ? nlohmann::json(*b.firmware_type) : nlohmann::json(nullptr)},
            {"fx3", b.fx3},
            {"ftdi_ports", b.ftdi_ports}};
}

void run_list(Context& context) {
    std::vector<tool::BoardInfo> boards;
    std::string error;
    int32_t status = 0;
    {
        // The guard covers only the search; the table is built after it ends.
        const auto quiet = context.library_output();
        status = tool::list_boards(boards, error);
    }
    // The search's own message is preferred, and the general text for the status code is used only
    // when that message is empty.
    if (status != 0) throw Failure("list: " + (error.empty() ? tool::status_text(status) : error));
    nlohmann::json document = {{"boards", nlohmann::json::array()}};
    std::string text;
    // Finding no board is not a failure: the JSON holds an empty array and the command ends
    // normally.
    if (boards.empty()) text = "no board found\n";
    else text = "SERIAL    REVISION  FAMILY  FIRMWARE  TYPE        FX3  FTDI PORTS\n";
    for (const tool::BoardInfo& b : boards) {
        document["boards"].push_back(board_json(b));
        char line[160];
        char type[16] = "-";
        if (b.firmware_type) std::snprintf(type, sizeof type, "0x%X", *b.firmware_type);
        // The widths match the heading above and must change with it. A type of 0x and eight
        // digits just fills its ten columns.
        std::snprintf(line, sizeof line, "%-8s  %-8s  %6d  %8d  %-10s  %-3s  %10d\n", b.serial.c_str(),
                      tool::revision_name(b.revision), b.family, b.firmware_version, type, b.fx3 ? "yes" : "no",
                      b.ftdi_ports);
        text += line;
    }
    context.result(document, text);
}

}  // namespace

void add_list_command(CLI::App& app, Context& context, Action& action) {
    CLI::App* list = app.add_subcommand("list", "boards found: serial, revision, family, firmware, FX3, FTDI ports");
    list->footer(example("  kavrel list\n  kavrel --virtual list --json"));
    // Runs through tool::list_boards and never asks the context for an open board, so it can
    // report that none is present.
    list->callback([&context, &action] { action = [&context] { run_list(context); }; });
}

}  // namespace kavrel::cli
