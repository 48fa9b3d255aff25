// Byte access to the FPGA's bus through its SPI bridge, on a port that the
// access opens by description, sets up and closes again itself.
#pragma once

#include <cstdint>
#include <span>

#include "brdctl/spibridge/protocol.h"
#include "brdctl/core/context.h"

namespace kavrel::brdctl {

// The board record's port of the SPI bridge.
inline constexpr int kSpiBridgePort = 0;

struct SpiBridgePortSettings {
    const char* description;
    uint8_t direction_mask;
    uint32_t baud_rate;
    int32_t select_line;
};

// Makes record 0 current, opens the port into its ftdi_handle[0], runs the
// standard initialisation, synchronous bit-bang with the caller's mask and
// rate, and the transaction on the caller's select line; then the port goes
// back to mode 0 and is closed on every path after a successful open.
// Returns the open's or a set-up call's status, the transaction's result in
// 8 bits, else the close's status. A transaction that cannot be encoded or
// does not fit one bit-bang exchange gets KAVREL_BEYOND_LIMITS before
// anything changes.
int32_t access_fpga_bus(Context& ctx, const SpiBridgePortSettings& port, const AvalonTransaction& t,
                        std::span<const uint8_t> write_data, std::span<uint8_t> read_data);

}  // namespace kavrel::brdctl
