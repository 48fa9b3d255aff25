// The earlier board's JTAG chain on bridge port D (asynchronous bit-bang):
// bit 0 TCK, bit 1 TDI, bit 2 TDO (from the board), bit 3 TMS. One TAP
// controller drives the FPGA and, with "jtag_extra_bypass", a bypass-only
// device between it and TDO.
#pragma once

#include <cstdint>

#include "emu/bridge/pin_device.h"
#include "emu/core/model.h"
#include "emu/jtag/bypass_device.h"
#include "emu/jtag/fpga_device.h"
#include "emu/jtag/tap_controller.h"

namespace kavrel::emu {

class Board;

class JtagChain final : public Model, public PinDevice {
public:
    explicit JtagChain(Board& board);

    void pins_driven(uint8_t levels) override;
    uint8_t pins_sensed() const override;

    const FpgaJtagDevice& fpga() const { return fpga_; }

private:
    void rising_edge(bool tms, bool tdi);
    void falling_edge();
    template <class F>
    void each_device(F&& action);
    const ChainDevice& last_device() const;

    FpgaJtagSettings settings_;
    int64_t extra_bypass_ = 0;
    FpgaJtagDevice fpga_;
    BypassDevice extra_;
    Tap tap_ = Tap::TestLogicReset;
    bool tck_ = true;  // the port's pins idle high
    bool tdo_ = true;
};

}  // namespace kavrel::emu
