// The JTAG engine's pins on the bridge port in asynchronous bit-bang mode,
// and the two ways pin bytes leave: directly, one write per byte, or through
// the pin-stream buffer in 10240-byte writes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "brdctl/jtag/jtag_state.h"
#include "kavrel/ftdi_d2xx.h"

namespace kavrel::brdctl {

// Pin byte: bits 4 to 7 are not used by the engine and stay as the pin
// state holds them.
inline constexpr uint8_t kJtagTck = 0x01;
inline constexpr uint8_t kJtagTdi = 0x02;
inline constexpr uint8_t kJtagTdo = 0x04;  // the only input
inline constexpr uint8_t kJtagTms = 0x08;
inline constexpr uint8_t kJtagDirectionMask = static_cast<uint8_t>(~kJtagTdo);

// Where the pin bytes go and where the pin levels come from.
class JtagPinIo {
public:
    virtual ~JtagPinIo() = default;
    // One write of all the bytes; its status (KAVREL_SHORT_WRITE when fewer
    // bytes moved).
    virtual FT_STATUS write(const uint8_t* bytes, DWORD count) = 0;
    // The instantaneous levels of the eight pins.
    virtual FT_STATUS read(uint8_t& levels) = 0;
};

// The bridge port behind an FTDI handle.
class FtdiJtagPins final : public JtagPinIo {
public:
    explicit FtdiJtagPins(FT_HANDLE handle) : handle_(handle) {}
    FT_STATUS write(const uint8_t* bytes, DWORD count) override;
    FT_STATUS read(uint8_t& levels) override;

private:
    FT_HANDLE handle_;
};

// The engine: its lifetime state and the port it drives.
struct Jtag {
    JtagState& state;
    JtagPinIo& io;
};

// Keeps the first failing pin access in state.pin_failure: the engine
// carries on, and the configuration reports it.
void note_pin_status(Jtag& j, FT_STATUS status);

// Sends the buffered bytes first when they are pending, then `pins` alone.
void jtag_write_pins(Jtag& j, uint8_t pins);
// Appends `pins` to the pin-stream buffer; a full buffer goes out at once.
void jtag_buffer_pins(Jtag& j, uint8_t pins);
// The same for a run of bytes (the bulk of a configuration).
void buffer_pin_run(Jtag& j, const uint8_t* pins, size_t count);

}  // namespace kavrel::brdctl
