// The library's one context: the board table, the current board and the
// library-wide variables and work buffers. Exports work on context();
// tests may reset it to its state at load.
#pragma once

#include <cstdint>

#include "brdctl/adc/adc_state.h"
#include "brdctl/clock/clock_state.h"
#include "brdctl/core/board_record.h"
#include "brdctl/dac/dac_state.h"
#include "brdctl/diag/diag_state.h"
#include "brdctl/early/early_state.h"

namespace kavrel::brdctl {

inline constexpr int32_t kNoBoard = -1;
inline constexpr uint32_t kBitbangBufferSize = 655360;

struct Context {
    BoardRecord boards[kBoardTableSize];
    int32_t current_board = 0;
    int32_t fx3_device_index = 0;
    int32_t side_channel_select = 0;  // 1 asserts select line 1, else select line 0
    uint8_t bitbang[kBitbangBufferSize];

    AdcState adc;
    DacState dac;
    DiagState diag;
    ClockState clock;
    EarlyState early;

    // The current board's record, or nullptr when no board is current.
    BoardRecord* current() {
        if (current_board < 0 || current_board >= kBoardTableSize) return nullptr;
        return &boards[current_board];
    }
};

Context& context();
// Back to the state at load: all zeros, board 0 current.
void reset_context();

}  // namespace kavrel::brdctl
