// FPGA registers that the capture and the playback datapaths both address:
// a capture start writes the playback control and its trigger control, an
// upload start clears the capture's trigger control, and the DDR read
// controller reads captures out as it feeds playback.
#pragma once

#include <cstdint>

namespace kavrel::brdctl {

// Length bits 31..4, transceiver bit 3, rewind bit 2, repeat bit 1, start bit 0.
inline constexpr uint32_t kPlaybackControl = 0x20000;
inline constexpr uint32_t kPlaybackTriggerControl = 0x20008;
// Size, transceiver bit 3, start bit 0; bit 1 reads 1 once the capture is complete.
inline constexpr uint32_t kCaptureControl = 0x420000;
// The capture's trigger control and status: its low byte reads 0x80 once
// the capture has been triggered.
inline constexpr uint32_t kTriggerControl = 0x420004;
// Capture or pattern length in 32-bit words.
inline constexpr uint32_t kReadControllerLength = 0x22010004;
// 1 then 0 starts a capture readout; for playback bit 1 pulses, bit 2 is
// the transceiver mode.
inline constexpr uint32_t kReadControllerCommand = 0x22010000;

}  // namespace kavrel::brdctl
