// The FTDI side of the virtual boards as the FTDI layer's virtual backend
// reaches them. Ports are named by board id and port index. Every call but
// listing, opening and closing is one transfer to the board: it fails when
// the board is gone (or an "unplug" fault strikes), when the board does not
// show the port, or when the port is not open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "kavrel/emu.h"
#include "kavrel/export.h"

namespace kavrel::emu::transport {

struct FtdiPort {
    int board;
    int port;
    std::string serial;
    std::string description;
};

// The ports the plugged boards show now, boards in plug order.
KAVREL_EXPORT std::vector<FtdiPort> ftdi_ports();
// Opens a shown port in its reset state; false when it is not there (or
// an "ftdi_open" fault strikes).
KAVREL_EXPORT bool ftdi_open(int board, int port);
KAVREL_EXPORT void ftdi_close(int board, int port);
// Whether the bridge has this FT_SetBitMode mode at all.
KAVREL_EXPORT bool ftdi_offers_mode(uint8_t mode);

KAVREL_EXPORT bool ftdi_reset(int board, int port);
KAVREL_EXPORT bool ftdi_configure(int board, int port, const std::function<void(kavrel_emu_ftdi_config&)>& change);
KAVREL_EXPORT bool ftdi_set_bit_mode(int board, int port, uint8_t mask, uint8_t mode);
KAVREL_EXPORT bool ftdi_pins(int board, int port, uint8_t& levels);
KAVREL_EXPORT bool ftdi_queue_status(int board, int port, size_t& queued);
// Takes what the queue holds, up to out.size(), without waiting.
KAVREL_EXPORT bool ftdi_read(int board, int port, std::span<uint8_t> out, size_t& got);
KAVREL_EXPORT bool ftdi_write(int board, int port, std::span<const uint8_t> data, size_t& written);
KAVREL_EXPORT bool ftdi_purge(int board, int port, bool rx, bool tx);

}  // namespace kavrel::emu::transport
