// A virtual board with the console's session, ready for whole captures.
#pragma once

#include <cstdint>

namespace kavrel::bench {

// Plugs a virtual board, opens its FX3 and sets the console's session on
// board record 0; returns the board id.
int open_console_board();
// Starts a capture of `samples` with the software trigger.
int32_t start_console_capture(uint32_t samples);

}  // namespace kavrel::bench
