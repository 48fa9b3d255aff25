// One transaction on the FPGA's bus through the SPI bridge of the current
// board's port A, over the transport the SPI transport mode picks.
#pragma once

#include <cstdint>
#include <span>

#include "brdctl/spibridge/protocol.h"
#include "brdctl/core/context.h"

namespace kavrel::brdctl {

// The port must already be in the mode the transport needs. A read stores
// its count bytes into read_data; a write takes write_data. The result in
// 8 bits (0, 8, 9, 10, 123, 124, or the low byte of an FTDI status).
int32_t bus_transaction(Context& ctx, const BoardRecord& board, const AvalonTransaction& t,
                        std::span<const uint8_t> write_data, std::span<uint8_t> read_data);

}  // namespace kavrel::brdctl
