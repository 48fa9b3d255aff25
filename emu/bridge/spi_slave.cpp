#include "emu/bridge/spi_slave.h"

namespace kavrel::emu {

void SpiSlave::pins_driven(uint8_t levels) {
    const bool selected = (levels & wiring_.select) == 0;
    const bool clock = (levels & wiring_.clock) != 0;
    if (!selected) {
        selected_ = false;
        clock_ = clock;
        return;
    }
    if (!selected_) {
        // A clock edge at the moment of selection is not seen: the slave's
        // logic starts with the select line.
        selected_ = true;
        falls_ = rises_ = 0;
        out_bit_ = true;
        clock_ = clock;
        frame_start();
        return;
    }
    if (clock_ && !clock) {
        const unsigned bit = falls_ % 8;
        if (bit == 0) out_ = byte_out(falls_ / 8);
        out_bit_ = (out_ >> (7 - bit) & 1) != 0;
        ++falls_;
    } else if (!clock_ && clock) {
        in_ = static_cast<uint8_t>(in_ << 1 | ((levels & wiring_.data_in) ? 1 : 0));
        if (++rises_ % 8 == 0) byte_in(rises_ / 8 - 1, in_);
    }
    clock_ = clock;
}

}  // namespace kavrel::emu
