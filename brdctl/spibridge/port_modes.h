// The two modes the earlier board switches its SPI-bridge port (port A)
// between: synchronous bit-bang for the bit-bang exchange, and the serial
// engine (MPSSE) for the block reads.
#pragma once

#include <cstdint>

#include "kavrel/ftdi_d2xx.h"

namespace kavrel::brdctl {

// Both modes drive bit 2 as the only input.
inline constexpr UCHAR kSpiPortDirections = 0xFB;

// Standard initialisation, latency 2 ms, mode 0, synchronous bit-bang and
// 8000000 baud. The first failing call's status.
int32_t restore_bitbang(FT_HANDLE handle);

// Standard initialisation, the serial engine, all pins high, the master
// clock without its divide-by-5 at divisor 0, loop-back off, with the
// pauses the engine needs after each. KAVREL_SHORT_WRITE or the failing
// call's status.
int32_t set_up_mpsse(FT_HANDLE handle);

}  // namespace kavrel::brdctl
