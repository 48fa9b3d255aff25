// Library-wide state of this room (work buffers, values carried between
// calls); one copy per loaded library, inside the context.
#pragma once

#include "brdctl/clock/spi_bridge_state.h"

namespace kavrel::brdctl {

struct ClockState {
    SpiBridgeState spi;
};

}  // namespace kavrel::brdctl
