// What every ADC session shares, whichever board build and key table: the
// readers of the structured ADC values, the defaults for absent keys, the
// derived fields and the list limits.
#pragma once

#include <span>

#include "brdctl/adc/session_table.h"

namespace kavrel::brdctl {

inline constexpr ListLimits kAdcListLimits{999, 999};
inline constexpr std::size_t kAdcShortValueLength = 103;  // channelpattern, lanemapping

int32_t read_adc_lane_mapping(BoardRecord& record, std::string_view value, const KeyRule& rule);
int32_t read_channel_pattern(BoardRecord& record, std::string_view value, const KeyRule& rule);
int32_t read_adc_register_config(BoardRecord& record, std::string_view value, const KeyRule& rule);
int32_t read_bitpacking_channel_pattern(BoardRecord& record, std::string_view value, const KeyRule& rule);

// Every key of this side, each row with the builds that know it.
std::span<const KeyRule> adc_keys();

std::span<const AbsentDefault> adc_absent_defaults();

// Per-channel slot counts, bit-packing sums and active channels.
int32_t derive_adc_session(BoardRecord& record);

}  // namespace kavrel::brdctl
