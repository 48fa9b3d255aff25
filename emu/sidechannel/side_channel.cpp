/*
 * Puts two register devices on the bridge's port C. Levels driven on the port go to both devices,
 * and the level sensed back combines their two data outputs.
 */
#include "emu/sidechannel/side_channel.h"

#include "emu/bridge/bridge.h"
#include "emu/core/board.h"
#include "emu/core/revision_models.h"

namespace kavrel::emu {

KAVREL_EMU_MODEL(30, make_model<SideChannel>);

SideChannel::SideChannel(Board& board)
    : devices_{RegisterDevice(BoardBus::wiring(0)), RegisterDevice(BoardBus::wiring(1))} {
    // On a board with no bridge nothing is attached, and no pin levels arrive through a port.
    if (Bridge* bridge = board.model<Bridge>()) bridge->port(Bridge::kPortC)->attach(this);
}

RegisterDevice* SideChannel::device(int select_line) {
    return select_line >= 0 && select_line < kSelectLines ? &devices_[static_cast<size_t>(select_line)] : nullptr;
}

void SideChannel::pins_driven(uint8_t levels) {
    for (auto& d : devices_) d.pins_driven(levels);
}

// Both devices share the data line; either pulls it low, else it reads high.
uint8_t SideChannel::pins_sensed() const {
    // sensed() takes true for a line held low.
    for (const auto& d : devices_)
        if (!d.data_out_high()) return BoardBus::sensed(true);
    return BoardBus::sensed(false);
}

}  // namespace kavrel::emu
