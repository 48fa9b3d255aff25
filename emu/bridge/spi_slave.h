// A pin-level SPI slave with the board's timing: the clock idles high, the
// slave samples its data-in on the rising edge and changes its data-out
// after the falling edge, most significant bit first. A clock edge that
// comes with the select line going low does not count (the serial engine
// selects with the clock already low). Subclasses deal in whole bytes.
// Several slaves may share one port, so this is not a PinDevice itself: the
// device that owns the slaves forwards the pins.
#pragma once

#include <cstddef>
#include <cstdint>

#include "emu/bridge/port_mode.h"

namespace kavrel::emu {

class SpiSlave {
public:
    // Pin masks within the port byte; select is active low.
    struct Wiring {
        uint8_t clock;
        uint8_t data_in;   // towards the slave
        uint8_t data_out;  // from the slave
        uint8_t select;
    };

    explicit SpiSlave(Wiring wiring) : wiring_(wiring) {}
    virtual ~SpiSlave() = default;

    void pins_driven(uint8_t levels);
    // False while the slave pulls its data-out line low; a slave that is not
    // selected releases it.
    bool data_out_high() const { return !selected_ || out_bit_; }

protected:
    // A new frame begins (the select line went low).
    virtual void frame_start() {}
    // The byte to shift out as byte `index` of the frame, asked at the
    // falling edge that starts it, so it may depend on every earlier byte in.
    virtual uint8_t byte_out(size_t index) = 0;
    // Byte `index` of the frame has been shifted in completely.
    virtual void byte_in(size_t index, uint8_t value) = 0;

private:
    Wiring wiring_;
    bool selected_ = false;
    bool clock_ = true;
    bool out_bit_ = true;
    size_t falls_ = 0;
    size_t rises_ = 0;
    uint8_t out_ = 0xFF;
    uint8_t in_ = 0;
};

// The board wires both of its serial buses (the side channel on port C,
// the SPI bridge on port A) alike: bit 0 clock, bit 1 data to the board,
// bit 2 data from the board, bits 3 and 4 the active-low select lines.
struct BoardBus {
    static constexpr uint8_t kClock = kPinClock;
    static constexpr uint8_t kDataToBoard = kPinDataOut;
    static constexpr uint8_t kDataFromBoard = kPinDataIn;

    // The slave behind select line 0 (bit 3) or 1 (bit 4).
    static constexpr SpiSlave::Wiring wiring(int select_line) {
        return {kClock, kDataToBoard, kDataFromBoard, static_cast<uint8_t>(select_line == 1 ? 0x10 : 0x08)};
    }
    // The levels the bus's devices drive: the data line low while one of
    // them pulls it, everything else high.
    static constexpr uint8_t sensed(bool data_pulled_low) {
        return data_pulled_low ? static_cast<uint8_t>(~kDataFromBoard) : 0xFF;
    }
};

}  // namespace kavrel::emu
