// Library-wide state of this room (work buffers, values carried between
// calls); one copy per loaded library, inside the context.
#pragma once

#include "brdctl/spibridge/spibridge_state.h"

namespace kavrel::brdctl {

struct ClockState {
    SpiBridgeState spi;
};

}  // namespace kavrel::brdctl
