// Work buffers of the SPI-bridge path, library-wide like the bit-bang
// buffer: the request through each of its layers, and the raw exchange.
#pragma once

#include <cstddef>
#include <cstdint>

#include "brdctl/core/library_state.h"
#include "brdctl/spibridge/protocol.h"

namespace kavrel::brdctl {

inline constexpr size_t kSpiRequestCapacity = kAvalonHeaderBytes + kAvalonMaxCount;
inline constexpr size_t kSpiWireCapacity = packet_capacity(kSpiRequestCapacity);
// The most bytes one bit-bang frame carries (checked against the framer).
inline constexpr size_t kSpiStageBytes = 40959;

struct SpiBridgeState {
    uint8_t request[kSpiRequestCapacity];  // header and data
    uint8_t packet[kSpiWireCapacity];      // after bytes-to-packets
    uint8_t wire[kSpiWireCapacity];        // after the bridge layer too
    uint8_t stage[kSpiStageBytes];         // the bit-bang exchange: bytes sent, then the bytes received
};

inline SpiBridgeState& spibridge_state() { return library_state<SpiBridgeState>(); }

}  // namespace kavrel::brdctl
