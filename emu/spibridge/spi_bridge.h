// The FPGA's SPI bridge on port A (both revisions): the bus, its register
// file mirror, the byte-level bridge and the pins that clock it. The bridge
// answers on select line 0 only; nothing drives the data line for select
// line 1.
#pragma once

#include <cstdint>

#include "emu/bridge/pin_device.h"
#include "emu/bridge/spi_slave.h"
#include "emu/core/model.h"
#include "emu/spibridge/avalon_bridge.h"
#include "emu/spibridge/bus.h"
#include "emu/spibridge/register_mirror.h"

namespace kavrel::emu {

class Board;

class SpiBridge final : public Model, public PinDevice, private SpiSlave {
public:
    static constexpr uint32_t kMirrorBase = 0x40000000;
    static constexpr uint32_t kMirrorSize = 0x10000000;

    explicit SpiBridge(Board& board);

    Bus& bus() { return bus_; }

    void pins_driven(uint8_t levels) override { SpiSlave::pins_driven(levels); }
    uint8_t pins_sensed() const override;

private:
    uint8_t byte_out(size_t index) override;
    void byte_in(size_t index, uint8_t value) override;

    Bus bus_;
    RegisterMirror mirror_;
    AvalonBridge bridge_;
};

}  // namespace kavrel::emu
