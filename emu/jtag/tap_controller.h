// The IEEE 1149.1 test-access-port controller every chain device shares:
// TMS is sampled on the rising edge of TCK.
#pragma once

#include <cstdint>

namespace kavrel::emu {

enum class Tap : uint8_t {
    TestLogicReset,
    RunTestIdle,
    SelectDr,
    CaptureDr,
    ShiftDr,
    Exit1Dr,
    PauseDr,
    Exit2Dr,
    UpdateDr,
    SelectIr,
    CaptureIr,
    ShiftIr,
    Exit1Ir,
    PauseIr,
    Exit2Ir,
    UpdateIr,
};

Tap tap_after(Tap state, bool tms);

}  // namespace kavrel::emu
