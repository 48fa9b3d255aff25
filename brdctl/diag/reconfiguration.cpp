// The exports of the analog settings of single transceiver channels.
#include "brdctl/clock/reconfiguration_controller.h"

#include "brdctl/core/exports.h"

namespace kavrel::brdctl {

namespace {

// Transmit channel index 0..7 to its logical channel number.
constexpr uint32_t kTransmitChannels[] = {8, 9, 10, 11, 16, 17, 18, 19};
constexpr int32_t kTransmitChannelCount = sizeof kTransmitChannels / sizeof kTransmitChannels[0];

}  // namespace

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
