// The engine's model of the chain's test-access port and the clock
// operations that walk it. Navigation bytes go out directly, so that every
// pin read follows the bytes written before it.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "brdctl/jtag/pins.h"

namespace kavrel::brdctl {

enum TapState : int32_t {
    kTapReset = 0,
    kTapRunIdle = 1,
    kTapSelectIr = 2,
    kTapCaptureIr = 3,
    kTapShiftIr = 4,
    kTapExit1Ir = 5,
    kTapPauseIr = 6,
    kTapExit2Ir = 7,
    kTapUpdateIr = 8,
    kTapSelectDr = 9,
    kTapCaptureDr = 10,
    kTapShiftDr = 11,
    kTapExit1Dr = 12,
    kTapPauseDr = 13,
    kTapExit2Dr = 14,
    kTapUpdateDr = 15,
};
inline constexpr int kTapStates = 16;

// The state after one clock with this TMS level (0 or 1).
int32_t tap_next(int32_t state, int tms);
// "RESET" ... "UPDATE_DR"; "UNDEFINE" for any other number.
const char* tap_state_name(int32_t state);

// One TCK cycle of the pin state as it stands: TCK = 0, 1, 0, written
// directly; the TAP model is not advanced.
void write_cycle(Jtag& j);

void jtag_clock(Jtag& j, int tms);
// jtag_clock with each TMS level in turn.
void clock_sequence(Jtag& j, std::initializer_list<int> tms);
void jtag_reset(Jtag& j);
void jtag_run_idle(Jtag& j);
void jtag_enter_shift_dr(Jtag& j);
void jtag_exit_shift_dr(Jtag& j);
// Shifts `count` bits of `value` (first bit from bit 0), or all but the
// last when `exit` is set: that one waits on TDI for the clock that leaves
// the shift state. Returns the TDO bits read, the first in bit 0.
uint32_t jtag_shift(Jtag& j, uint32_t count, uint32_t value, bool exit);

}  // namespace kavrel::brdctl
