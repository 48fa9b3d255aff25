// A bus region that mirrors the FPGA register file byte by byte: byte k of
// the region is byte k mod 4 of register k - k mod 4, most significant
// first, so a register's four bytes read as its value in the order the FX3
// path sends it.
#pragma once

#include <cstdint>
#include <span>

#include "emu/core/fpga.h"
#include "emu/spibridge/bus.h"

namespace kavrel::emu {

class RegisterMirror final : public BusRegion {
public:
    explicit RegisterMirror(Fpga& fpga) : fpga_(fpga) {}

    // Whole registers go to the register file as one transfer, as over the
    // FX3 (windows and hooks included); parts of registers are read, or
    // read, changed and written back, register by register.
    void read(uint32_t offset, std::span<uint8_t> out) override;
    void write(uint32_t offset, std::span<const uint8_t> data) override;

private:
    Fpga& fpga_;
};

}  // namespace kavrel::emu
