// The bridge's serial engine (MPSSE, FT_SetBitMode mode 2): a stream of
// commands that set the low pin byte and clock data out of and into it.
// Commands may be split across writes; an incomplete one waits for the
// rest. It drives the pins through PortPins like the bit-bang modes, so the
// device behind the port sees the same edges whichever mode clocks it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "emu/bridge/port_mode.h"

namespace kavrel::emu {

class MpsseMode final : public PortMode {
public:
    static constexpr uint8_t kBadCommand = 0xFA;

    void write(PortPins& pins, std::span<const uint8_t> bytes) override;

private:
    // Bytes the command at the front needs in all, or 0 while its length
    // bytes have not all come yet.
    size_t command_length(std::span<const uint8_t> command) const;
    void run(PortPins& pins, std::span<const uint8_t> command);
    void shift(PortPins& pins, std::span<const uint8_t> command);
    // One clock cycle from the clock's present level and back. Data out is
    // set up before the first edge; data in is sampled at the edge the
    // command names, before the device reacts to it.
    bool clock_bit(PortPins& pins, bool read_on_falling, std::optional<bool> data_out);
    void clock_only(PortPins& pins, size_t bits);

    std::vector<uint8_t> pending_;
    bool loopback_ = false;  // data in reads data out
};

}  // namespace kavrel::emu
