// The process clock the board libraries time their waits with: monotonic
// milliseconds, so a change of the calendar clock cannot cut a wait short
// or stretch it.
#pragma once

#include <chrono>
#include <cstdint>
#include <thread>

namespace kavrel::brdctl {

inline uint64_t process_clock_ms() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// What a polling loop waits before it asks again: a USB round trip and the
// FTDI latency timer are milliseconds, so asking faster only loads the bus.
inline void pause_between_polls() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

}  // namespace kavrel::brdctl
