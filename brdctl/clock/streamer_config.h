// The streamer of the transceiver reconfiguration controller: it copies the
// table in the MIF memory into one transceiver channel.
#pragma once

#include <cstdint>

namespace kavrel::brdctl {

// Points the streamer of `logical_channel` at the MIF base address and
// starts it. Does not wait for the streaming to finish.
int32_t start_mif_streaming(uint32_t logical_channel);

}  // namespace kavrel::brdctl
