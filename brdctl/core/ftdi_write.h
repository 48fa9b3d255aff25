// One FTDI write that must send all its bytes.
#pragma once

#include <cstdint>
#include <span>

#include "kavrel/ftdi_d2xx.h"

namespace kavrel::brdctl {

// KAVREL_SHORT_WRITE when the port took fewer bytes (checked before the
// status), else the write's status.
int32_t write_all(FT_HANDLE handle, std::span<const uint8_t> bytes);

}  // namespace kavrel::brdctl
