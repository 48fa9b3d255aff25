/*
 * Connects the SPI pins of port A to the bus. Bytes pass through byte_in and byte_out to the
 * byte-level bridge, which works on the bus that holds the register mirror.
 */
#include "emu/spibridge/spi_bridge.h"

#include "emu/bridge/bridge.h"
#include "emu/core/board.h"
#include "emu/core/revision_models.h"

namespace kavrel::emu {

// After the FTDI bridge whose port it sits behind.
KAVREL_EMU_MODEL(35, make_model<SpiBridge>);

SpiBridge::SpiBridge(Board& board)
    : SpiSlave(BoardBus::wiring(0)), mirror_(board.fpga), bridge_(bus_, board.faults) {
    // The bus is still empty and the range ends at 50000000, so this mapping cannot be refused.
    bus_.map(kMirrorBase, kMirrorSize, mirror_);
    board.faults.declare("spi_idle");
    if (Bridge* ftdi = board.model<Bridge>()) ftdi->port(Bridge::kPortA)->attach(this);
}

uint8_t SpiBridge::pins_sensed() const { return BoardBus::sensed(!data_out_high()); }

uint8_t SpiBridge::byte_out(size_t) { return bridge_.transmit(); }

void SpiBridge::byte_in(size_t, uint8_t value) { bridge_.receive(value); }

}  // namespace kavrel::emu
