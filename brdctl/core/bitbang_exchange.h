// One full-duplex bit-bang transfer on an FTDI port: frame, one write, the
// timed read of as many samples, decode. Shared by the side channel and the
// SPI-bridge exchange, each with its own port.
#pragma once

#include <cstdint>
#include <span>

#include "brdctl/core/context.h"
#include "kavrel/ftdi_d2xx.h"

namespace kavrel::brdctl {

// Sends tx on the library-wide select line, using the bit-bang buffer, and
// stores one received byte per byte sent in rx (rx.size() == tx.size(); the
// two may be the same bytes). 0, KAVREL_SHORT_WRITE, KAVREL_SHORT_READ,
// KAVREL_READ_TIMEOUT, an FTDI status, or KAVREL_BEYOND_LIMITS (nothing
// sent) for more than kMaxFrameDataBytes.
int32_t bitbang_exchange(Context& ctx, FT_HANDLE handle, std::span<const uint8_t> tx, uint32_t timeout_ms,
                         std::span<uint8_t> rx);

}  // namespace kavrel::brdctl
