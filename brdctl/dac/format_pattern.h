// The DAC format pattern: channel number and index of every output entry,
// either as a list of channel numbers ("1,2,1,2", indexes counted per
// number, sign included) or, when every entry holds a dash, as
// channel-index pairs ("1-1,2-1,-1-2", a leading dash being the sign).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace kavrel::brdctl {

inline constexpr std::size_t kMaxFormatEntryLength = 9;

struct FormatPattern {
    std::vector<int32_t> channels;
    std::vector<int32_t> indexes;
};

// KAVREL_BEYOND_LIMITS, leaving `out` empty, for more entries than the
// record holds, an entry longer than kMaxFormatEntryLength or a positive
// channel number above the per-channel counts.
[[nodiscard]] int32_t parse_format_pattern(std::string_view text, FormatPattern& out);

}  // namespace kavrel::brdctl
