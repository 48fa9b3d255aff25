// Registers of the FPGA's fabric PLL reconfiguration block, the MIF stream
// memory of the transceiver reconfiguration and the reference-clock counter.
#pragma once

#include <cstdint>

namespace kavrel::brdctl {

inline constexpr uint32_t kPllMode = 0x801000;     // written with 1 (polling mode)
inline constexpr uint32_t kPllStatus = 0x801004;   // 1 once the reconfiguration is done
inline constexpr uint32_t kPllStart = 0x801008;    // written with 1
inline constexpr uint32_t kPllCounter = 0x801014;  // output-counter setting
inline constexpr uint32_t kMifMemory = 0x801100;   // the packed table, in one transfer
inline constexpr uint32_t kReferenceClock = 0x801200;

}  // namespace kavrel::brdctl
