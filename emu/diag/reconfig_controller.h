// The transceiver reconfiguration controller behind the register window at
// 0x800400: per function a group of four words (logical channel, command,
// offset, data). A write command stores the data word as that channel's
// register at the offset; a read command answers it in the data word.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

#include "emu/core/model.h"
#include "kavrel/emu.h"

namespace kavrel::emu {

// The eye monitor's (EyeQ) registers, by offset within a channel.
inline constexpr uint32_t kEyeControl = 0, kEyePhase = 1, kEyeStep = 2, kEyeMode = 3;
inline constexpr uint32_t kEyeLowerHalf = 0x4;  // mode bit: the lower half of the eye

class ReconfigController final : public Model {
public:
    explicit ReconfigController(Board& board) : board_(board) {}

    void register_written(uint32_t address, uint32_t value) override;

    // A controller register of one channel; empty if it was never written.
    std::optional<uint32_t> value(int32_t group, uint32_t channel, uint32_t offset) const;
    uint32_t value_or_zero(int32_t group, uint32_t channel, uint32_t offset) const {
        return value(group, channel, offset).value_or(0);
    }
    // The channel the eye-monitor group addresses now.
    uint32_t eye_monitor_channel() const;

    const std::vector<kavrel_emu_reconfig_command>& commands() const { return commands_; }
    void clear_commands() { commands_.clear(); }

private:
    Board& board_;
    std::map<std::tuple<int32_t, uint32_t, uint32_t>, uint32_t> values_;
    std::vector<kavrel_emu_reconfig_command> commands_;
};

}  // namespace kavrel::emu
