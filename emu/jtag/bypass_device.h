// A device that only knows BYPASS: its 10-bit instruction register captures
// 0x155 like any Altera device's, and whatever it is given, its data path is
// the one bypass bit.
#pragma once

#include <cstdint>

#include "emu/jtag/chain_device.h"
#include "emu/jtag/shift_register.h"

namespace kavrel::emu {

inline constexpr size_t kJtagIrBits = 10;
inline constexpr uint32_t kJtagIrCapture = 0x155;

class BypassDevice final : public ChainDevice {
public:
    BypassDevice() { test_logic_reset(); }
    void test_logic_reset() override {
        ir_.load(kJtagIrBits, kJtagIrCapture);
        dr_.load(1, 0);
    }
    void capture_ir() override { ir_.load(kJtagIrBits, kJtagIrCapture); }
    void capture_dr() override { dr_.load(1, 0); }
    bool shift(bool ir, bool in) override { return (ir ? ir_ : dr_).shift(in); }
    bool out(bool ir) const override { return (ir ? ir_ : dr_).out(); }
    void update_ir() override {}

private:
    ShiftRegister ir_;
    ShiftRegister dr_;
};

}  // namespace kavrel::emu
