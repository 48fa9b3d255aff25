/*
 * Turns pattern text into channel and index lists of equal length, building them in a local so
 * that a refused text leaves the result empty.
 */
#include "brdctl/dac/format_pattern.h"

#include <algorithm>

#include "brdctl/session/value_text.h"
#include "brdctl/core/board_record.h"
#include "kavrel/brdctl.h"

namespace kavrel::brdctl {

namespace {

// The index after the separating dash; a dash at the front is the sign.
int32_t range_index(std::string_view entry) {
    // "-1-2" has its separator at position 2 and gives index 2; "-3" has none and gives 0.
    const std::size_t dash = entry.find('-', 1);
    return dash == std::string_view::npos ? 0 : decimal_number(entry.substr(dash + 1));
}

}  // namespace

int32_t parse_format_pattern(std::string_view text, FormatPattern& out) {
    out = {};
    const std::vector<std::string_view> entries = split_items(text, ",");
    if (entries.size() > static_cast<std::size_t>(kPatternSlots)) return KAVREL_BEYOND_LIMITS;
    for (const std::string_view e : entries)
        if (e.size() > kMaxFormatEntryLength) return KAVREL_BEYOND_LIMITS;

    // One entry without a dash switches the whole list to counting. A sign counts as a dash here,
    // so "-1,-2" is taken as pairs, both with index 0.
    const bool range_form =
        std::all_of(entries.begin(), entries.end(), [](std::string_view e) { return e.find('-') != e.npos; });
    FormatPattern p;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const int32_t channel = decimal_number(entries[k]);
        if (channel > kChannelSlots) return KAVREL_BEYOND_LIMITS;
        p.channels.push_back(channel);
        // The channel is already in the list when counted, so indexes start at 1: "2,0,2" gives
        // 1,0,2.
        if (range_form)
            p.indexes.push_back(range_index(entries[k]));
        else
            p.indexes.push_back(
                channel == 0 ? 0 : static_cast<int32_t>(std::count(p.channels.begin(), p.channels.end(), channel)));
    }
    out = std::move(p);
    return KAVREL_OK;
}

}  // namespace kavrel::brdctl
