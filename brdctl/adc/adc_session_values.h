// What every ADC session shares, whichever board build: the key table, the
// defaults for absent keys, and the derived fields.
#pragma once

#include <span>

#include "brdctl/session/key_tables.h"

namespace kavrel::brdctl {

// Every key of this side, each row with the builds that know it.
std::span<const KeyRule> adc_keys();

std::span<const AbsentDefault> adc_absent_defaults();

// Per-channel slot counts, bit-packing sums and active channels.
int32_t derive_adc_session(BoardRecord& record);

}  // namespace kavrel::brdctl
