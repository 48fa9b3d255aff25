// A pin-level SPI slave with the board's timing: the clock idles high, the
// slave samples its data-in on the rising edge and changes its data-out
// after the falling edge, most significant bit first. Subclasses deal in
// whole bytes. Several slaves may share one port, so this is not a
// PinDevice itself: the device that owns the slaves forwards the pins.
#pragma once

#include <cstddef>
#include <cstdint>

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
    const Wiring& wiring() const { return wiring_; }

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

}  // namespace kavrel::emu
