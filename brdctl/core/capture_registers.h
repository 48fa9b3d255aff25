// FPGA registers of the capture datapath, as the host addresses them.
#pragma once

#include <cstdint>

#include "brdctl/core/datapath_registers.h"
#include "brdctl/core/firmware_information.h"

namespace kavrel::brdctl {

inline constexpr uint32_t kOperationControl = 0x908000;  // 0x40 stops the current operation
inline constexpr uint32_t kCaptureWindow = 0x10000000;   // register window of firmware types 2 and 7
inline constexpr uint32_t kCaptureWindowBlock = 16384;   // bytes per window read

inline constexpr uint32_t kCaptureComplete = 1u << 1;
inline constexpr uint32_t kCaptureStart = 1u << 0;
inline constexpr uint32_t kCaptureTransceiver = 1u << 3;
inline constexpr uint32_t kTriggered = 0x80;  // low byte of kTriggerControl after the trigger
inline constexpr uint32_t kStopOperation = 0x40;

}  // namespace kavrel::brdctl
