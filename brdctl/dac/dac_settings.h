// The host's DAC session settings as both board builds take them over.
#pragma once

#include "brdctl/core/board_record.h"
#include "kavrel/brdctl.h"

namespace kavrel::brdctl {

// The seven fields into the record's settings fields (numberofbits into
// dac_numberofbits, trigger_flags into dac_trigger_flags).
void copy_dac_settings(BoardRecord& record, const DacSessionSettings& settings);

}  // namespace kavrel::brdctl
