// The ADC channel pattern: the channel number of every interleave slot of
// the capture stream, either plain ("1,1,2,2", slot indexes counted per
// channel) or with explicit slot indexes ("1-1,1-2,2-1,2-2").
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace kavrel::brdctl {

struct ChannelPattern {
    std::vector<int32_t> channels;
    std::vector<int32_t> slot_indexes;
};

// KAVREL_BEYOND_LIMITS, leaving `out` empty, for more slots than the record
// holds or a channel number above its per-channel tables.
[[nodiscard]] int32_t parse_channel_pattern(std::string_view text, ChannelPattern& out);

// 1 when channels 1..max (max: the largest number in the pattern) do not all
// occur equally often, else 0.
[[nodiscard]] int32_t check_channel_repetition(std::span<const int32_t> channels);

}  // namespace kavrel::brdctl
