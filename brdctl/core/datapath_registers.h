// FPGA registers that several rooms address: the capture and playback
// datapaths (a capture start writes the playback control and its trigger
// control, an upload start clears the capture's trigger control, the DDR read
// controller reads captures out as it feeds playback, the code-error counters
// set the capture mode), and the firmware-information register, whose low
// four bits are the firmware type that decides how capture and pattern data
// move (bulk endpoint or register window).
#pragma once

#include <cstdint>

#include "brdctl/core/registers.h"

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

inline constexpr uint32_t kOperationControl = 0x908000;  // 0x40 stops the current operation
inline constexpr uint32_t kCaptureWindow = 0x10000000;   // register window of firmware types 2 and 7
inline constexpr uint32_t kCaptureWindowBlock = 16384;   // bytes per window read

inline constexpr uint32_t kCaptureComplete = 1u << 1;
inline constexpr uint32_t kCaptureStart = 1u << 0;
inline constexpr uint32_t kCaptureTransceiver = 1u << 3;
inline constexpr uint32_t kTriggered = 0x80;  // low byte of kTriggerControl after the trigger
inline constexpr uint32_t kStopOperation = 0x40;

inline constexpr uint32_t kFirmwareInformation = 0x2000014;

inline uint32_t firmware_type(uint32_t information) { return information & 0xF; }

// The register's whole value; 0 when the read failed (see read_register).
inline int32_t read_firmware_information(uint32_t& information) {
    return read_register(kFirmwareInformation, information);
}

}  // namespace kavrel::brdctl
