// Library-wide state that exists only in the earlier-board build: the
// selected board's JTAG port (the current bridge), the SPI transport mode,
// and the JTAG engine's state.
#pragma once

#include <cstdint>

#include "brdctl/early/jtag_state.h"

namespace kavrel::brdctl {

// The board record's port of the JTAG chain and of the data path: port D.
inline constexpr int kBridgePort = 3;
inline constexpr int32_t kNoBridge = -1;

struct EarlyState {
    // Port D of the selected board (handle and enumeration index); kNoBridge
    // when no board is selected.
    int32_t current_bridge_handle = kNoBridge;
    int32_t current_bridge_index = kNoBridge;
    // 2: the SPI-bridge exchange goes through the MPSSE transport; any other
    // value: the bit-bang exchange.
    int32_t spi_transport_mode = 0;

    JtagState jtag;
};

}  // namespace kavrel::brdctl
