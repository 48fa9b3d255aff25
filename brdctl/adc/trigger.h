// Arming a planned capture with its trigger mode, firing the software
// trigger and polling for the trigger: the trigger-control word and its
// write order.
#pragma once

#include <cstdint>

#include "brdctl/core/board_record.h"

namespace kavrel::brdctl {

inline constexpr int32_t kTriggerImmediate = 0;
inline constexpr int32_t kTriggerHardware = 1;
inline constexpr int32_t kTriggerSoftware = 2;
inline constexpr int32_t kBusyTriggered = 8;
// The trigger control of mode 0, written when it is armed and again once
// its readout runs.
inline constexpr uint32_t kImmediateTriggerControl = 8;

// Writes the trigger control and capture control for `mode` (size_field with
// bit 3 already set as the session asks) and keeps the composed word in
// trigger_control_word. Returns the first failing write's status.
[[nodiscard]] int32_t arm_capture(BoardRecord& record, uint32_t size_field, int32_t mode, uint8_t trigger_flags);
// The software trigger of a capture armed in mode 2; 0 without a write in
// any other mode.
[[nodiscard]] int32_t fire_software_trigger(BoardRecord& record);
// Reads the trigger status; once triggered, busy_state is 8 and the trigger
// is acknowledged.
[[nodiscard]] int32_t poll_trigger(int32_t& busy_state);

}  // namespace kavrel::brdctl
