// What every DAC session shares, whichever board build: the key table, the
// defaults for absent keys and the session start of the format pattern.
#pragma once

#include <span>

#include "brdctl/session/key_tables.h"

namespace kavrel::brdctl {

// Every key of this side, each row with the builds that know it.
std::span<const KeyRule> dac_keys();

std::span<const AbsentDefault> dac_absent_defaults();

// Session start shared by every DAC side: the format-pattern tables and the
// per-channel counts are emptied.
void clear_format_pattern(BoardRecord& record);

}  // namespace kavrel::brdctl
