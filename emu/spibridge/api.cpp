// The C API of the bus behind the SPI bridge (kavrel/emu.h).
#include "emu/core/registry.h"
#include "emu/spibridge/spi_bridge.h"
#include "kavrel/emu.h"

namespace {

// Null both for an unknown board and for one with no SPI bridge. The bus belongs to the bridge
// model, so callers take the board lock first and hold it until the access is done.
kavrel::emu::Bus* bus_of(int32_t board) {
    kavrel::emu::Board* b = kavrel::emu::find(board);
    kavrel::emu::SpiBridge* bridge = b ? b->model<kavrel::emu::SpiBridge>() : nullptr;
    return bridge ? &bridge->bus() : nullptr;
}

}  // namespace

extern "C" {

int kavrel_emu_avalon_read(int32_t board, uint32_t address, uint8_t* out, size_t count) {
    const auto lock = kavrel::emu::lock_boards();
    kavrel::emu::Bus* bus = bus_of(board);
    // A null buffer is accepted with a count of 0; the access then touches nothing and returns 0.
    if (!bus || (!out && count > 0)) return -1;
    bus->read(address, {out, count});
    return 0;
}

int kavrel_emu_avalon_write(int32_t board, uint32_t address, const uint8_t* data, size_t count) {
    const auto lock = kavrel::emu::lock_boards();
    kavrel::emu::Bus* bus = bus_of(board);
    if (!bus || (!data && count > 0)) return -1;
    bus->write(address, {data, count});
    return 0;
}

}  // extern "C"
