/*
 * Drives the eye monitor indirectly, through the channel, offset, data and command registers of
 * one controller group. A read names the channel and offset, issues the read command and then
 * fetches the data word. select_eye_half feeds that word, masked, back into a write. The
 * on_failure choice runs through the whole path: stop takes the read that checks each status,
 * otherwise the unchecked read is used.
 */
#include "brdctl/diag/eye_monitor.h"

#include <tuple>

#include "brdctl/clock/reconfiguration_controller.h"
#include "brdctl/core/registers.h"

namespace kavrel::brdctl {

namespace {
constexpr uint32_t kModeKeep = 0xFFFB;   // bits 0..15 except the half bit
constexpr uint32_t kLowerHalfBit = 0x4;
}  // namespace

int32_t eye_monitor_register_write(uint32_t logical_channel, uint32_t offset, uint32_t value,
                                   OnFailure on_failure) {
    return controller_write(kEyeMonitorGroup, logical_channel, offset, value, on_failure);
}

uint32_t eye_monitor_mode_read(uint32_t logical_channel) {
    // No status poll between the read command and the data read: the
    // transfer time over USB is the only spacing.
    std::ignore = write_register(kEyeMonitorGroup.channel, logical_channel);
    std::ignore = write_register(kEyeMonitorGroup.offset, kEyeMode);
    std::ignore = write_register(kEyeMonitorGroup.command, kControllerRead);
    uint32_t value = 0;
    std::ignore = read_register(kEyeMonitorGroup.data, value);
    return value;
}

int32_t read_eye_mode(uint32_t logical_channel, uint32_t& mode) {
    WriteSequence w;
    w(kEyeMonitorGroup.channel, logical_channel)(kEyeMonitorGroup.offset, kEyeMode)(kEyeMonitorGroup.command,
                                                                                    kControllerRead);
    // The data register is read only when all three writes succeeded, since it could otherwise
    // hold a word for another channel or offset.
    if (w.status() != 0) return w.status();
    return read_register(kEyeMonitorGroup.data, mode);
}

int32_t select_eye_half(uint32_t logical_channel, EyeHalf half, OnFailure on_failure) {
    uint32_t mode = 0;
    if (on_failure == OnFailure::stop) {
        if (const int32_t s = read_eye_mode(logical_channel, mode); s != 0) return s;
    } else {
        // A failed read gives 0 here, and the write below still goes out, with mode 0 or 4.
        mode = eye_monitor_mode_read(logical_channel);
    }
    // For example, mode 0x10007 becomes 3 after the mask; the upper half then writes 3 and the
    // lower half 7.
    mode &= kModeKeep;
    if (half == EyeHalf::lower) mode |= kLowerHalfBit;
    return eye_monitor_register_write(logical_channel, kEyeMode, mode, on_failure);
}

}  // namespace kavrel::brdctl
