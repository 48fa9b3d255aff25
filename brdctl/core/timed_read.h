// The timed read of an FTDI port's receive queue, shared by the side channel
// and the SPI-bridge exchange.
#pragma once

#include <cstdint>
#include <span>

#include "kavrel/ftdi_d2xx.h"

namespace kavrel::brdctl {

// Reads exactly out.size() bytes. While more than 65536 remain it takes
// whatever is queued; then it waits (polling the queue, a pause between
// polls) until the rest is
// queued and reads it in one call. 0; KAVREL_READ_TIMEOUT when the rest did
// not arrive within timeout_ms (unless the last read's status says more);
// KAVREL_SHORT_READ when the last read came short; or the FTDI status of the
// first read or queue query that failed.
int32_t read_exactly(FT_HANDLE handle, std::span<uint8_t> out, uint32_t timeout_ms);

}  // namespace kavrel::brdctl
