// One device of the JTAG chain as the shared TAP controller drives it: the
// controller calls the actions of its states, the device keeps its
// instruction and the registers it selects.
#pragma once

namespace kavrel::emu {

class ChainDevice {
public:
    virtual ~ChainDevice() = default;
    virtual void test_logic_reset() = 0;
    virtual void capture_ir() = 0;
    virtual void capture_dr() = 0;
    // One bit in from the TDI side; returns the bit that leaves towards TDO.
    virtual bool shift(bool ir, bool in) = 0;
    // The bit at the TDO end of the selected register.
    virtual bool out(bool ir) const = 0;
    virtual void update_ir() = 0;
    // One TCK cycle in RUN-TEST/IDLE.
    virtual void idle_clock() {}
};

}  // namespace kavrel::emu
