// The transceiver eye monitor (EyeQ), reached through the reconfiguration
// controller's eye-monitor group; both eye scans drive it.
#pragma once

#include <cstdint>

namespace kavrel::brdctl {

// EyeQ registers (offsets in the eye-monitor group).
inline constexpr uint32_t kEyeControl = 0;  // 0 off; the scans switch it on with their own value
inline constexpr uint32_t kEyePhase = 1;    // horizontal sampling phase 0..31
inline constexpr uint32_t kEyeStep = 2;     // vertical step 0..63
inline constexpr uint32_t kEyeMode = 3;     // bit 2: 0 upper half, 1 lower half

enum class EyeHalf { upper, lower };

// All four controller writes are issued; the result is the command write's status.
[[nodiscard]] int32_t eye_monitor_register_write(uint32_t logical_channel, uint32_t offset, uint32_t value);

// The mode register of the channel; statuses are not examined, so a failed
// read gives 0.
uint32_t eye_monitor_mode_read(uint32_t logical_channel);

// Read-modify-write of the mode register: bit 2 chooses the half, bits 16
// to 31 are cleared. Returns the status of the write.
[[nodiscard]] int32_t select_eye_half(uint32_t logical_channel, EyeHalf half);

}  // namespace kavrel::brdctl
