// The side-channel bus on port C: clock bit 0, data to the board bit 1, data
// from the board bit 2, and a register device behind each of the two
// active-low select lines (bit 3: select line 0, bit 4: select line 1).
#pragma once

#include <array>
#include <cstdint>

#include "emu/bridge/pin_device.h"
#include "emu/core/model.h"
#include "emu/sidechannel/register_device.h"

namespace kavrel::emu {

class Board;

class SideChannel final : public Model, public PinDevice {
public:
    static constexpr int kSelectLines = 2;

    explicit SideChannel(Board& board);

    // The device behind select line 0 or 1; nullptr for any other line.
    RegisterDevice* device(int select_line);

    void pins_driven(uint8_t levels) override;
    uint8_t pins_sensed() const override;

private:
    std::array<RegisterDevice, kSelectLines> devices_;
};

}  // namespace kavrel::emu
