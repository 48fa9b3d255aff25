// Analog settings of single transceiver channels, and their exports.
#include "brdctl/diag/reconfiguration.h"

#include "brdctl/core/exports.h"
#include "brdctl/core/registers.h"

namespace kavrel::brdctl {

namespace {

// Transmit channel index 0..7 to its logical channel number.
constexpr uint32_t kTransmitChannels[] = {8, 9, 10, 11, 16, 17, 18, 19};
constexpr int32_t kTransmitChannelCount = sizeof kTransmitChannels / sizeof kTransmitChannels[0];

}  // namespace

int32_t controller_write(const ControllerGroup& group, uint32_t logical_channel, uint32_t offset, uint32_t value,
                         OnFailure on_failure) {
    const RegisterValue writes[] = {{group.channel, logical_channel},
                                    {group.offset, offset},
                                    {group.data, value},
                                    {group.command, kControllerWrite}};
    int32_t status = KAVREL_OK;
    for (const RegisterValue& w : writes) {
        status = write_register(w.address, w.value);
        if (status != KAVREL_OK && on_failure == OnFailure::stop) return status;
    }
    return status;
}

int32_t write_analog_setting(uint32_t logical_channel, uint32_t parameter_offset, uint32_t value,
                             OnFailure on_failure) {
    return controller_write(kAnalogGroup, logical_channel, parameter_offset, value, on_failure);
}

}  // namespace kavrel::brdctl

using namespace kavrel::brdctl;

extern "C" {

int32_t KAVREL72BrdCtrl_write_reconfiguration_TX(int32_t channel_index, int32_t parameter_offset, int32_t value) {
    if (channel_index < 0 || channel_index >= kTransmitChannelCount) return KAVREL_BEYOND_LIMITS;
    return write_analog_setting(kTransmitChannels[channel_index], static_cast<uint32_t>(parameter_offset),
                                static_cast<uint32_t>(value));
}

int32_t KAVREL72BrdCtrl_write_reconfiguration_RX(int32_t logical_channel, int32_t parameter_offset, int32_t value) {
    return write_analog_setting(static_cast<uint32_t>(logical_channel), static_cast<uint32_t>(parameter_offset),
                                static_cast<uint32_t>(value));
}

}  // extern "C"
