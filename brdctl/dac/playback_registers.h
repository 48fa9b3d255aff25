// FPGA registers of the playback datapath, as the host addresses them.
#pragma once

#include <cstdint>

namespace kavrel::brdctl {

inline constexpr uint32_t kPlaybackControl = 0x20000;       // length bits 31..4, transceiver bit 3, rewind bit 2, repeat bit 1, start bit 0
inline constexpr uint32_t kBinaryChannelMode = 0x20004;
inline constexpr uint32_t kPlaybackTriggerControl = 0x20008;
inline constexpr uint32_t kMultiframeWord = 0x2000C;
inline constexpr uint32_t kReadControllerReset = 0x70000;   // 0 before the read controller is programmed
inline constexpr uint32_t kReadControllerLength = 0x22010004;  // pattern size in 32-bit words
inline constexpr uint32_t kReadControllerCommand = 0x22010000; // bit 1 pulses, bit 2 transceiver mode
inline constexpr uint32_t kPatternWindow = 0x20000000;      // register window of firmware types 3 and 7
inline constexpr uint32_t kPatternWindowSegment = 16384;    // bytes per window write
inline constexpr uint32_t kCaptureTriggerControl = 0x420004; // cleared at the start of every upload

inline constexpr uint32_t kPlaybackStart = 1u << 0;
inline constexpr uint32_t kPlaybackRepeat = 1u << 1;
inline constexpr uint32_t kPlaybackRewind = 1u << 2;
inline constexpr uint32_t kPlaybackTransceiver = 1u << 3;

}  // namespace kavrel::brdctl
