// The playback's trigger control and start: the trigger word the upload
// start programs, and the playback start with its trigger arming after the
// last chunk of an upload.
#pragma once

#include <cstdint>

#include "brdctl/core/board_record.h"

namespace kavrel::brdctl {

// Sets dac_trigger_mode and dac_trigger_word from dac_trigger_flags and
// writes the trigger control register; the first failing write's status.
[[nodiscard]] int32_t program_trigger(BoardRecord& record);

// Binary channel mode, the playback control with its start bit (repeating
// unless single generation), then the trigger arming; the first failing
// write's status.
[[nodiscard]] int32_t start_playback(const BoardRecord& record);

}  // namespace kavrel::brdctl
