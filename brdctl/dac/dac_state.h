// Library-wide state of this room (work buffers, values carried between
// calls); one copy per loaded library, inside the context.
#pragma once

#include "brdctl/core/board_record.h"

namespace kavrel::brdctl {

struct DacState {
    // A DAC list is applied here first, so that a rejected list leaves the
    // board's record as it was.
    BoardRecord scratch;
};

}  // namespace kavrel::brdctl
