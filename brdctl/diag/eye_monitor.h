// The transceiver eye monitor (EyeQ), reached through the reconfiguration
// controller's eye-monitor group; both eye scans drive it.
#pragma once

#include <cstdint>

#include "brdctl/clock/reconfiguration_controller.h"

namespace kavrel::brdctl {

// EyeQ registers (offsets in the eye-monitor group).
inline constexpr uint32_t kEyeControl = 0;  // 0 off; the scans switch it on with their own value
inline constexpr uint32_t kEyePhase = 1;    // horizontal sampling phase 0..31
inline constexpr uint32_t kEyeStep = 2;     // vertical step 0..63
inline constexpr uint32_t kEyeMode = 3;     // bit 2: 0 upper half, 1 lower half

enum class EyeHalf { upper, lower };

// With finish_sequence all four controller writes are issued and the result
// is the command write's status; with stop the first failing write ends it,
// so a failed channel word never lets the command act on another channel.
[[nodiscard]] int32_t eye_monitor_register_write(uint32_t logical_channel, uint32_t offset, uint32_t value,
                                                 OnFailure on_failure = OnFailure::finish_sequence);

// The mode register of the channel; statuses are not examined, so a failed
// read gives 0.
uint32_t eye_monitor_mode_read(uint32_t logical_channel);
// The same with the status of every access: 0, or the first failure's.
[[nodiscard]] int32_t read_eye_mode(uint32_t logical_channel, uint32_t& mode);

// Read-modify-write of the mode register: bit 2 chooses the half, bits 16
// to 31 are cleared. Returns the status of the write; with stop a failed
// access ends it with its status (a failed read writes nothing).
[[nodiscard]] int32_t select_eye_half(uint32_t logical_channel, EyeHalf half,
                                      OnFailure on_failure = OnFailure::finish_sequence);

}  // namespace kavrel::brdctl
