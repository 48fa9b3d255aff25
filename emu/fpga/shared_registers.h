// Registers that more than one model gives meaning to: the operation
// control stops capture and playback alike, and the DDR read controller
// serves both the capture readout and the playback.
#pragma once

#include <cstdint>

namespace kavrel::emu {

inline constexpr uint32_t kOperationControl = 0x908000;
inline constexpr uint32_t kOperationStop = 0x40;
inline constexpr uint32_t kDdrReadCommand = 0x22010000;
inline constexpr uint32_t kDdrReadLength = 0x22010004;

// Control bits act on their rising edge: set now, clear in the value before.
constexpr bool rises(uint32_t before, uint32_t now, uint32_t bit) { return (now & bit) != 0 && (before & bit) == 0; }

}  // namespace kavrel::emu
