/*
 * Walks the chain's test-access port by writing pin levels and keeps a software copy of its state,
 * which is computed from TMS and not read back from the hardware. jtag_clock advances pins and
 * model together, and the navigation functions are built on it. jtag_shift clocks through
 * write_cycle instead and leaves the model alone, so the port must already be in a shift state.
 * After a shift with `exit` set, the next clock needs TMS = 1 to take in the waiting bit.
 */
#include "brdctl/jtag/tap.h"

namespace kavrel::brdctl {

namespace {

// Next state for TMS = 0 and TMS = 1, as IEEE 1149.1 walks the controller.
constexpr int32_t kWalk[kTapStates][2] = {
    {1, 0},   {1, 9},   {3, 0},   {4, 5},   {4, 5},   {6, 8},   {6, 7},   {4, 8},
    {1, 9},   {10, 2},  {11, 12}, {11, 12}, {13, 15}, {13, 14}, {11, 15}, {1, 9},
};

constexpr const char* kNames[kTapStates + 1] = {
    "RESET",      "RUN/IDLE",   "SELECT_IR", "CAPTURE_IR", "SHIFT_IR", "EXIT1_IR", "PAUSE_IR",
    "EXIT2_IR",   "UPDATE_IR",  "SELECT_DR", "CAPTURE_DR", "SHIFT_DR", "EXIT1_DR", "PAUSE_DR",
    "EXIT2_DR",   "UPDATE_DR",  "UNDEFINE",
};

// Enough from any state: Shift-DR, for example, walks 11, 12, 15, 9, 2, 0.
constexpr int kResetClocks = 5;

}  // namespace

int32_t tap_next(int32_t state, int tms) {
    // Keeps the table index in range; an unknown state counts as reset.
    if (state < 0 || state >= kTapStates) return kTapReset;
    return kWalk[state][tms & 1];
}

const char* tap_state_name(int32_t state) {
    return state >= 0 && state < kTapStates ? kNames[state] : kNames[kTapStates];
}

void write_cycle(Jtag& j) {
    // TMS and TDI settle while TCK is low, before the rising edge on which the target samples
    // them.
    const uint8_t low = j.state.pin_state & static_cast<uint8_t>(~kJtagTck);
    jtag_write_pins(j, low);
    jtag_write_pins(j, low | kJtagTck);
    jtag_write_pins(j, low);
    j.state.pin_state = low;
}

void jtag_clock(Jtag& j, int tms) {
    const int t = tms & 1;
    uint8_t& pins = j.state.pin_state;
    pins = static_cast<uint8_t>((pins & ~(kJtagTck | kJtagTms)) | t << 3);
    write_cycle(j);
    j.state.tap_state = tap_next(j.state.tap_state, t);
}

void clock_sequence(Jtag& j, std::initializer_list<int> tms) {
    for (int t : tms) jtag_clock(j, t);
}

void jtag_reset(Jtag& j) {
    for (int i = 0; i < kResetClocks; ++i) jtag_clock(j, 1);
}

void jtag_run_idle(Jtag& j) {
    const int32_t s = j.state.tap_state;
    // One clock with TMS = 0 leads from either update state to idle; elsewhere the walk goes
    // through reset first.
    if (s != kTapUpdateIr && s != kTapUpdateDr) jtag_reset(j);
    jtag_clock(j, 0);
}

void jtag_enter_shift_dr(Jtag& j) {
    switch (j.state.tap_state) {
        case kTapUpdateIr:
        case kTapUpdateDr: clock_sequence(j, {1, 0, 0}); break;
        case kTapReset:
        case kTapRunIdle: clock_sequence(j, {0, 0, 1, 0, 0}); break;
        // No clock is issued from other states, so a port already in Shift-DR stays there.
        default: break;
    }
}

void jtag_exit_shift_dr(Jtag& j) {
    // The first clock takes in the bit waiting on TDI and reaches Exit1-DR, the second Update-DR.
    if (j.state.tap_state == kTapShiftDr) clock_sequence(j, {1, 1});
}

uint32_t jtag_shift(Jtag& j, uint32_t count, uint32_t value, bool exit) {
    // Shifting a 32-bit value by 32 or more is undefined, so later bits go out as 0.
    const auto bit_of = [&](uint32_t i) { return i < 32 ? (value >> i) & 1u : 0u; };
    const auto put_tdi = [&](uint32_t bit) {
        uint8_t& pins = j.state.pin_state;
        pins = static_cast<uint8_t>((pins & ~(kJtagTck | kJtagTdi)) | bit << 1);
    };
    const uint32_t n = exit && count > 0 ? count - 1 : count;
    uint32_t result = 0;
    for (uint32_t i = 0; i < n; ++i) {
        uint8_t levels = 0;
        // TDO is sampled before the cycle that moves the register on. With count 8 and `exit` set,
        // seven bits are read and bit 7 is left on TDI.
        note_pin_status(j, j.io.read(levels));
        if (i < 32 && (levels & kJtagTdo)) result |= 1u << i;
        put_tdi(bit_of(i));
        write_cycle(j);
    }
    if (exit && count > 0) put_tdi(bit_of(count - 1));
    return result;
}

}  // namespace kavrel::brdctl
