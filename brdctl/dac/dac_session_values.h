// What every DAC session shares, whichever board build and key table: the
// readers of the structured DAC values and the defaults for absent keys.
#pragma once

#include <span>

#include "brdctl/adc/session_table.h"

namespace kavrel::brdctl {

inline constexpr std::size_t kFormatPatternLength = 299;

int32_t read_dac_lane_mapping(BoardRecord& record, std::string_view value, const KeyRule& rule);
int32_t read_format_pattern(BoardRecord& record, std::string_view value, const KeyRule& rule);
int32_t read_dac_register_config(BoardRecord& record, std::string_view value, const KeyRule& rule);
int32_t read_bitpacking_format_pattern(BoardRecord& record, std::string_view value, const KeyRule& rule);

// Every key of this side, each row with the builds that know it.
std::span<const KeyRule> dac_keys();

std::span<const AbsentDefault> dac_absent_defaults();

// Session start shared by every DAC side: the format-pattern tables and the
// per-channel counts are emptied.
void clear_format_pattern(BoardRecord& record);

}  // namespace kavrel::brdctl
