// Per-channel MIF streaming, and its export.
#include "brdctl/clock/streamer_config.h"

#include "brdctl/core/exports.h"
#include "brdctl/core/registers.h"
#include "brdctl/clock/reconfiguration_controller.h"

namespace kavrel::brdctl {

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
