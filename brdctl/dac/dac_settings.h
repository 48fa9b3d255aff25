// The host's DAC session settings as both board builds take them over, and
// the state a configuration leaves.
#pragma once

#include "brdctl/core/context.h"
#include "kavrel/brdctl.h"

namespace kavrel::brdctl {

// The seven fields into the record's settings fields (numberofbits into
// dac_numberofbits, trigger_flags into dac_trigger_flags).
void copy_dac_settings(BoardRecord& record, const DacSessionSettings& settings);

// The end of a configuration: the session is ready for a first upload
// (chunk 1, no upload open, upload position 0, session_mode 2).
void ready_for_uploads(BoardRecord& record);

}  // namespace kavrel::brdctl
