// The FTDI port helpers every path to the bridge shares: the standard
// initialisation and the synchronous bit-bang set-up, a write that must send
// all its bytes, the timed read of the receive queue, and one full-duplex
// bit-bang transfer (frame, write, timed read, decode) on the library-wide
// select line.
#pragma once

#include <cstdint>
#include <span>

#include "brdctl/core/context.h"
#include "kavrel/ftdi_d2xx.h"

namespace kavrel::brdctl {

// Reset, USB transfer sizes 64 KiB, no event notification, no event or
// error characters, time-outs 2000 ms read / 1000 ms write, latency 16 ms,
// purge of both directions. Stops at the first failing call and returns
// its status.
[[nodiscard]] FT_STATUS standard_ftdi_init(FT_HANDLE handle);

// The standard initialisation, then latency 2 ms, the mode reset and
// synchronous bit-bang with this direction mask, and the 8,000,000 baud
// bit-bang clock. Stops at the first failing call and returns its status.
[[nodiscard]] FT_STATUS fast_sync_bitbang_setup(FT_HANDLE handle, UCHAR direction_mask);

// KAVREL_SHORT_WRITE when the port took fewer bytes (checked before the
// status), else the write's status.
[[nodiscard]] int32_t write_all(FT_HANDLE handle, std::span<const uint8_t> bytes);

// Reads exactly out.size() bytes. While more than 65536 remain it takes
// whatever is queued; then it waits (polling the queue, a pause between
// polls) until the rest is queued and reads it in one call. 0;
// KAVREL_READ_TIMEOUT when the rest did not arrive within timeout_ms (unless
// the last read's status says more); KAVREL_SHORT_READ when the last read
// came short; or the FTDI status of the first read or queue query that failed.
[[nodiscard]] int32_t read_exactly(FT_HANDLE handle, std::span<uint8_t> out, uint32_t timeout_ms);

// Sends tx on the library-wide select line, using the bit-bang buffer, and
// stores one received byte per byte sent in rx (rx.size() == tx.size(); the
// two may be the same bytes). 0, KAVREL_SHORT_WRITE, KAVREL_SHORT_READ,
// KAVREL_READ_TIMEOUT, an FTDI status, or KAVREL_BEYOND_LIMITS (nothing
// sent) for more than kMaxFrameDataBytes.
[[nodiscard]] int32_t bitbang_exchange(Context& ctx, FT_HANDLE handle, std::span<const uint8_t> tx, uint32_t timeout_ms,
                         std::span<uint8_t> rx);

}  // namespace kavrel::brdctl
