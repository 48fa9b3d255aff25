// The reconfiguration controller's writes: a request to one of its groups,
// an analog setting, and the per-channel MIF streaming with its export.
#include "brdctl/clock/reconfiguration_controller.h"

#include "brdctl/core/exports.h"
#include "brdctl/core/registers.h"
#include "kavrel/brdctl.h"

namespace kavrel::brdctl {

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

namespace {

// Streamer offsets: 0 holds the MIF base address, 1 the streamer control.
constexpr uint32_t kMifBaseOffset = 0;
constexpr uint32_t kStreamerControlOffset = 1;
constexpr uint32_t kMifBaseAddress = 0x8000;
constexpr uint32_t kStartStreaming = 1;

}  // namespace

int32_t start_mif_streaming(uint32_t logical_channel) {
    const ControllerGroup& g = kStreamerGroup;
    // The command word is cleared first so that each write command is a
    // fresh request to the controller.
    return write_sequence({{g.channel, logical_channel},
                           {g.command, 0},
                           {g.offset, kMifBaseOffset},
                           {g.data, kMifBaseAddress},
                           {g.command, kControllerWrite},
                           {g.offset, kStreamerControlOffset},
                           {g.data, kStartStreaming},
                           {g.command, kControllerWrite}});
}

}  // namespace kavrel::brdctl

extern "C" int32_t Altera_Streamer_Based_Config(int32_t logical_channel) {
    return kavrel::brdctl::guarded(
        [&] { return kavrel::brdctl::start_mif_streaming(static_cast<uint32_t>(logical_channel)); });
}
