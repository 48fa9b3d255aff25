// The standard initialisation of an open FTDI port, run before the callers
// set the mode they need.
#pragma once

#include "kavrel/ftdi_d2xx.h"

namespace kavrel::brdctl {

// Reset, USB transfer sizes 64 KiB, no event notification, no event or
// error characters, time-outs 2000 ms read / 1000 ms write, latency 16 ms,
// purge of both directions. Stops at the first failing call and returns
// its status.
FT_STATUS standard_ftdi_init(FT_HANDLE handle);

// The standard initialisation, then latency 2 ms, the mode reset and
// synchronous bit-bang with this direction mask, and the 8,000,000 baud
// bit-bang clock. Stops at the first failing call and returns its status.
FT_STATUS fast_sync_bitbang_setup(FT_HANDLE handle, UCHAR direction_mask);

}  // namespace kavrel::brdctl
