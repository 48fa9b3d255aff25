// FPGA registers of the playback datapath, as the host addresses them.
#pragma once

#include <cstdint>

#include "brdctl/core/datapath_registers.h"

namespace kavrel::brdctl {

inline constexpr uint32_t kBinaryChannelMode = 0x20004;
inline constexpr uint32_t kMultiframeWord = 0x2000C;
inline constexpr uint32_t kReadControllerReset = 0x70000;  // 0 before the read controller is programmed
inline constexpr uint32_t kPatternWindow = 0x20000000;     // register window of firmware types 3 and 7
inline constexpr uint32_t kPatternWindowSegment = 16384;   // bytes per window write

inline constexpr uint32_t kPlaybackStart = 1u << 0;
inline constexpr uint32_t kPlaybackRepeat = 1u << 1;
inline constexpr uint32_t kPlaybackRewind = 1u << 2;
inline constexpr uint32_t kPlaybackTransceiver = 1u << 3;

}  // namespace kavrel::brdctl
