// Library-wide state of the diagnostics room: the eye scans' grids and BER
// results, and the trigger control word the code-error counters keep.
#pragma once

#include <cstdint>

#include "brdctl/core/library_state.h"
#include "brdctl/diag/eye_grids.h"

namespace kavrel::brdctl {

struct DiagState {
    // The pattern-checker scan measures every cell afresh on each call.
    EyeGrids checker_grids;
    // The BER scan's grids and result block, kept between its steps and
    // between calls (all zeros at load).
    EyeGrids ber_grids;
    uint8_t ber_results[kBerResultBytes];
    // 0x420004 as the last start of the code-error counters found it.
    uint32_t saved_trigger_control;
};

inline DiagState& diag_state() { return library_state<DiagState>(); }

}  // namespace kavrel::brdctl
