// The small register device behind each select line of the side-channel
// bus: 32768 byte registers reached by 24-bit frames (see emu.h).
#pragma once

#include <array>
#include <cstdint>

#include "emu/bridge/spi_slave.h"

namespace kavrel::emu {

class RegisterDevice final : public SpiSlave {
public:
    static constexpr uint32_t kAddressMask = 0x7FFF;

    explicit RegisterDevice(Wiring wiring) : SpiSlave(wiring) {}

    uint8_t& at(uint32_t address) { return registers_[address & kAddressMask]; }

private:
    static constexpr size_t kCommandBytes = 2;

    void frame_start() override { first_ = 0; }
    uint8_t byte_out(size_t index) override;
    void byte_in(size_t index, uint8_t value) override;

    std::array<uint8_t, kAddressMask + 1> registers_{};
    uint8_t first_ = 0;
    bool read_ = false;
    uint32_t address_ = 0;
};

}  // namespace kavrel::emu
