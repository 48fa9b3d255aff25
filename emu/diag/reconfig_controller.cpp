/*
 * Acts when the host writes a group's command word: the channel, offset and data words are sampled
 * at that moment, so the host has to set them first. Writes are kept in a map keyed by group,
 * channel and offset, which the C API and the eye-measuring models query through value(). The
 * commands are also logged in order, until they are cleared.
 */
#include "emu/diag/reconfig_controller.h"

#include "emu/core/board.h"
#include "emu/core/revision_models.h"

namespace kavrel::emu {

namespace {

struct Group {
    int32_t id;
    uint32_t base;  // logical channel word; command +8, offset +0xC, data +0x10
};

constexpr uint32_t kEyeMonitorBase = 0x800440;
constexpr Group kGroups[] = {{KAVREL_EMU_RECONFIG_ANALOG, 0x800420},
                             {KAVREL_EMU_RECONFIG_EYE_MONITOR, kEyeMonitorBase},
                             {KAVREL_EMU_RECONFIG_STREAMER, 0x8004E0}};
constexpr uint32_t kCommand = 0x8, kOffset = 0xC, kData = 0x10;
constexpr uint32_t kWrite = 1, kRead = 2;

}  // namespace

KAVREL_EMU_MODEL(40, make_revision_d_model<ReconfigController>);

void ReconfigController::register_written(uint32_t address, uint32_t value) {
    for (const Group& g : kGroups) {
        // For the eye monitor this matches 0x800440 + 0x8 = 0x800448.
        if (address != g.base + kCommand) continue;
        kavrel_emu_reconfig_command c{};
        c.group = g.id;
        c.channel = board_.fpga.reg(g.base);
        c.command = value;
        c.offset = board_.fpga.reg(g.base + kOffset);
        c.data = board_.fpga.reg(g.base + kData);
        const auto key = std::make_tuple(g.id, c.channel, c.offset);
        if (value == kWrite) {
            values_[key] = c.data;
        } else if (value == kRead) {
            // The answer goes into the log entry as well as the data word, so this has to come
            // before the push below.
            c.data = value_or_zero(g.id, c.channel, c.offset);
            board_.fpga.set_reg(g.base + kData, c.data);
        }
        // Command values other than write and read change no register but are still logged.
        commands_.push_back(c);
        return;
    }
}

std::optional<uint32_t> ReconfigController::value(int32_t group, uint32_t channel, uint32_t offset) const {
    const auto it = values_.find(std::make_tuple(group, channel, offset));
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

uint32_t ReconfigController::eye_monitor_channel() const { return board_.fpga.reg(kEyeMonitorBase); }

}  // namespace kavrel::emu
