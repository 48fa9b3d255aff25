// A virtual board with the console's session, ready for whole captures.
#pragma once

#include <cstdint>
#include <vector>

namespace kavrel::bench {

// Plugs one virtual board (nothing else plugged), opens its FX3 and resets
// the board library's context; returns the board id, or -1.
int open_virtual_board();
// The same, with the console's session on board record 0.
int open_console_board();
// Starts a capture of `samples` with the software trigger.
int32_t start_console_capture(uint32_t samples);
// One whole readback of `samples` to memory: capture start, trigger and
// every call; `buffer` grows to the channels' strides. The first failing status.
int32_t read_console_capture(uint32_t samples, std::vector<uint16_t>& buffer);

}  // namespace kavrel::bench
