// The earlier board's playback start: it sizes the pattern and plans its
// upload in 32000-word chunks, and composes the trigger word; nothing is
// written to the board, and the uploads only stage the pattern.
#pragma once

#include <cstdint>

#include "brdctl/core/context.h"

namespace kavrel::brdctl {

// 0 none; 1 hardware (flags bit 1); 2 software; bit 7 enables triggering.
int32_t trigger_mode_of(uint8_t trigger_flags);

// dac_sysrefbasedtrigger x 2^8, the flags when bit 7 enables them, and bit
// 14 for the software trigger mode.
uint32_t sysref_trigger_word(const BoardRecord& record);

// KAVREL72BrdCtrl_Start_DDR_to_DAC on the current board: 0, 101, 103,
// 124 for a layout that cannot be sized, or KAVREL_TOO_LARGE | L / 1024
// (L the 2^29 or, in transceiver mode, 2^28 words a pattern may take; also
// when the session is not configured).
int32_t start_playback_plan(Context& ctx, uint32_t samples);

}  // namespace kavrel::brdctl
