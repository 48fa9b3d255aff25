/*
 * Copies the host's DAC settings into the board record and, as the last step of a configuration,
 * resets the upload state.
 */
#include "brdctl/dac/dac_settings.h"
#include "brdctl/dac/dac_state.h"

#include <cstddef>

namespace kavrel::brdctl {

// The host hands this structure over by pointer; its layout is part of the
// interface.
static_assert(offsetof(DacSessionSettings, settings_value) == 0);
static_assert(offsetof(DacSessionSettings, numberofbits) == 8);
static_assert(offsetof(DacSessionSettings, settings_word4) == 20);
static_assert(offsetof(DacSessionSettings, settings_byte1) == 24);
static_assert(offsetof(DacSessionSettings, trigger_flags) == 25);
// The last field starts at byte 25; alignment to 8 rounds the size up to 32.
static_assert(sizeof(DacSessionSettings) == 32 && alignof(DacSessionSettings) == 8);

void copy_dac_settings(BoardRecord& r, const DacSessionSettings& s) {
    r.dac_settings_value = s.settings_value;
    r.dac_numberofbits = s.numberofbits;
    r.dac_settings_word2 = s.settings_word2;
    r.dac_settings_word3 = s.settings_word3;
    r.dac_settings_word4 = s.settings_word4;
    r.dac_settings_byte1 = s.settings_byte1;
    r.dac_trigger_flags = s.trigger_flags;
}

void ready_for_uploads(BoardRecord& r) {
    r.dac_chunk_index = 1;
    r.dac_stream_active = 0;
    // Unlike the record fields here, this position is shared by all boards, so configuring one
    // board rewinds it for the others too.
    dac_state().dac_upload_position = 0;
    r.session_mode = kDacSessionMode;
}

}  // namespace kavrel::brdctl
