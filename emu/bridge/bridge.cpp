/*
 * Builds a board's sixteen bridge ports up front and binds the "ftdi_ports" setting, which changes
 * only the count that shown_ports() reports, so port pointers stay valid when it changes.
 */
#include "emu/bridge/bridge.h"

#include "emu/core/board.h"
#include "emu/core/revision_models.h"

namespace kavrel::emu {

namespace {

char letter(int index) { return static_cast<char>('A' + index); }

}  // namespace

// Built before the models whose devices sit behind its ports.
KAVREL_EMU_MODEL(20, make_model<Bridge>);

Bridge::Bridge(Board& board) : board_(board) {
    for (int i = 0; i < kMaxPorts; ++i)
        ports_[static_cast<size_t>(i)] = std::make_unique<BridgePort>(std::string("KAVREL72 ") + letter(i));
    board.settings.bind(
        "ftdi_ports", [this] { return shown_; },
        [this](int64_t v) {
            // Both 0 and 16 are accepted; a refused value leaves shown_ as it was.
            if (v < 0 || v > kMaxPorts) return false;
            shown_ = v;
            return true;
        });
    for (const char* kind : {"ftdi_write", "ftdi_write_error", "ftdi_read", "ftdi_read_short", "ftdi_queue",
                             "ftdi_status", "ftdi_config", "ftdi_open"})
        board.faults.declare(kind);
}

BridgePort* Bridge::port(int index) {
    return index >= 0 && index < kMaxPorts ? ports_[static_cast<size_t>(index)].get() : nullptr;
}

// Index 2 appends 'C'. The index is not range-checked here, unlike in port().
std::string Bridge::serial(int index) const { return board_.serial + letter(index); }

}  // namespace kavrel::emu
