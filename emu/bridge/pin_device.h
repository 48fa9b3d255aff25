// A device wired to the eight pins of one bridge port. The port tells it
// every change of the levels it drives and reads back the levels the device
// drives; whatever clocks the pins (a bit-bang mode, the MPSSE engine) goes
// through this one interface, so a device works under every mode.
#pragma once

#include <cstdint>

namespace kavrel::emu {

class PinDevice {
public:
    virtual ~PinDevice() = default;
    // The bridge's pin levels changed (pins it does not drive read high).
    virtual void pins_driven(uint8_t levels) = 0;
    // The levels the device drives; only the bridge's input pins read them.
    virtual uint8_t pins_sensed() const = 0;
};

}  // namespace kavrel::emu
