// What a bridge port does with the bytes the host writes, by bit mode.
// Each mode is one class; a mode that is not listed in make_port_mode is
// refused by FT_SetBitMode. The serial engine (MPSSE, mpsse_mode.h) is one
// more such class: it turns commands into pin changes through the same
// PortPins.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace kavrel::emu {

// The pins and the receive queue of a port, as a mode drives them.
class PortPins {
public:
    virtual ~PortPins() = default;
    // Sets the output latch; pins configured as outputs follow it.
    virtual void drive(uint8_t latch) = 0;
    // The latch and the pin directions (1 = output) at once.
    virtual void set_outputs(uint8_t latch, uint8_t direction) = 0;
    virtual uint8_t latch() const = 0;
    // Levels of all eight pins now.
    virtual uint8_t levels() const = 0;
    // One byte into the host's receive queue (it may be lost to a fault).
    virtual void queue(uint8_t byte) = 0;
};

class PortMode {
public:
    virtual ~PortMode() = default;
    virtual void write(PortPins& pins, std::span<const uint8_t> bytes) = 0;
};

// The low pins by the role the serial engine gives them. The board wires its
// serial buses and its JTAG chain to match, so whichever mode clocks a port
// reaches the device behind it.
inline constexpr uint8_t kPinClock = 0x01;    // TCK / SK
inline constexpr uint8_t kPinDataOut = 0x02;  // TDI / DO
inline constexpr uint8_t kPinDataIn = 0x04;   // TDO / DI
inline constexpr uint8_t kPinTms = 0x08;      // TMS / CS

inline constexpr uint8_t kModeReset = 0x00;
inline constexpr uint8_t kModeAsyncBitbang = 0x01;
inline constexpr uint8_t kModeMpsse = 0x02;
inline constexpr uint8_t kModeSyncBitbang = 0x04;

// The mode object for an FT_SetBitMode mode value, or nullptr when this
// bridge does not offer that mode.
std::unique_ptr<PortMode> make_port_mode(uint8_t mode);

}  // namespace kavrel::emu
