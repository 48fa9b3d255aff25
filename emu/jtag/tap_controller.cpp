/*
 * Gives the TAP controller's next state from the current one and TMS; it keeps no state itself, so
 * the caller stores the result after each rising clock edge.
 */
#include "emu/jtag/tap_controller.h"

namespace kavrel::emu {

// From RunTestIdle, TMS 1,1,0,0 leads to ShiftIr and 1,0,0 to ShiftDr. Five clocks with TMS high
// reach TestLogicReset from every state, so a host can synchronise without knowing where the
// controller is.
Tap tap_after(Tap state, bool tms) {
    switch (state) {
        case Tap::TestLogicReset: return tms ? Tap::TestLogicReset : Tap::RunTestIdle;
        case Tap::RunTestIdle: return tms ? Tap::SelectDr : Tap::RunTestIdle;
        case Tap::SelectDr: return tms ? Tap::SelectIr : Tap::CaptureDr;
        case Tap::CaptureDr: return tms ? Tap::Exit1Dr : Tap::ShiftDr;
        case Tap::ShiftDr: return tms ? Tap::Exit1Dr : Tap::ShiftDr;
        case Tap::Exit1Dr: return tms ? Tap::UpdateDr : Tap::PauseDr;
        case Tap::PauseDr: return tms ? Tap::Exit2Dr : Tap::PauseDr;
        case Tap::Exit2Dr: return tms ? Tap::UpdateDr : Tap::ShiftDr;
        case Tap::UpdateDr: return tms ? Tap::SelectDr : Tap::RunTestIdle;
        case Tap::SelectIr: return tms ? Tap::TestLogicReset : Tap::CaptureIr;
        case Tap::CaptureIr: return tms ? Tap::Exit1Ir : Tap::ShiftIr;
        case Tap::ShiftIr: return tms ? Tap::Exit1Ir : Tap::ShiftIr;
        case Tap::Exit1Ir: return tms ? Tap::UpdateIr : Tap::PauseIr;
        case Tap::PauseIr: return tms ? Tap::Exit2Ir : Tap::PauseIr;
        case Tap::Exit2Ir: return tms ? Tap::UpdateIr : Tap::ShiftIr;
        case Tap::UpdateIr: return tms ? Tap::SelectDr : Tap::RunTestIdle;
    }
    return Tap::TestLogicReset;
}

}  // namespace kavrel::emu
