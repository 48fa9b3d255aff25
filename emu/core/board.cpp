/*
 * Creates a board's models from the registered factories and decides whether each host transfer
 * succeeds, with an "unplug" fault marking the board as gone.
 */
#include "emu/core/board.h"

namespace kavrel::emu {

Board::Board(int id_, std::string serial8, int revision_)
    : id(id_), serial(std::move(serial8)), revision(revision_), fpga(*this) {
    faults.declare("unplug");
    settings.bind_read_only("fpga_configured", [this] { return fpga.configured; });
    for (const ModelEntry& entry : registered_models())
        if (auto m = entry.factory(*this)) models_.push_back(std::move(m));
}

bool Board::transfer(std::initializer_list<const char*> kinds) {
    if (!present) return false;
    if (faults.fails("unplug")) {
        present = false;
        return false;
    }
    // A failed kind does not end the loop, so the kinds after it are still counted.
    bool ok = true;
    for (const char* kind : kinds)
        if (faults.fails(kind)) ok = false;
    return ok;
}

}  // namespace kavrel::emu
