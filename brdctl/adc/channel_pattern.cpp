/*
 * Turns the text of a channel pattern into channel numbers and slot indexes, and checks separately
 * whether the channels occur equally often. Parsing does not depend on that check, so an uneven
 * pattern still parses.
 */
#include "brdctl/adc/channel_pattern.h"

#include <algorithm>

#include "brdctl/session/value_text.h"
#include "brdctl/core/board_record.h"
#include "kavrel/brdctl.h"

namespace kavrel::brdctl {

namespace {

// Occurrences of `channel` in channels[0..k], the slot itself included.
int32_t occurrence(std::span<const int32_t> channels, std::size_t k) {
    // The + 1 takes slot k into the range, so the first occurrence counts as 1.
    return static_cast<int32_t>(
        std::count(channels.begin(), channels.begin() + static_cast<std::ptrdiff_t>(k) + 1, channels[k]));
}

}  // namespace

int32_t parse_channel_pattern(std::string_view text, ChannelPattern& out) {
    out = {};
    const std::vector<std::string_view> items = split_items(text, ",");
    if (items.size() > static_cast<std::size_t>(kPatternSlots)) return KAVREL_BEYOND_LIMITS;
    // One dash anywhere switches the whole text to explicit indexes: in "1-1,2" the second item
    // gets index 0, not a counted one.
    const bool explicit_indexes = text.find('-') != std::string_view::npos;
    ChannelPattern p;
    for (const std::string_view item : items) {
        if (explicit_indexes) {
            const std::vector<std::string_view> parts = split_items(item, "-");
            p.channels.push_back(parts.empty() ? 0 : decimal_number(parts[0]));
            p.slot_indexes.push_back(parts.size() < 2 ? 0 : decimal_number(parts[1]));
        } else {
            p.channels.push_back(decimal_number(item));
        }
        if (p.channels.back() > kChannelSlots) return KAVREL_BEYOND_LIMITS;
    }
    // "1,1,2,2" gets the indexes 1,2,1,2. Slots of channel 0 get index 0.
    if (!explicit_indexes)
        for (std::size_t k = 0; k < p.channels.size(); ++k)
            p.slot_indexes.push_back(p.channels[k] == 0 ? 0 : occurrence(p.channels, k));
    out = std::move(p);
    return KAVREL_OK;
}

int32_t check_channel_repetition(std::span<const int32_t> channels) {
    std::vector<int32_t> positive;
    std::copy_if(channels.begin(), channels.end(), std::back_inserter(positive), [](int32_t c) { return c > 0; });
    if (positive.empty()) return 0;
    std::sort(positive.begin(), positive.end());
    // Even means: runs of 1, 2, ..., max, all of the length of the first run.
    const auto run = static_cast<std::size_t>(std::upper_bound(positive.begin(), positive.end(), 1) - positive.begin());
    // No channel 1 means a gap at the start, and run 0 could not be divided by. The remainder test
    // catches a short last run: 1,1,2 would pass the loop below.
    if (run == 0 || positive.size() % run != 0) return 1;
    // After sorting, entry i must be i / run + 1: 1,1,3,3 fails at i = 2, where 2 is expected.
    for (std::size_t i = 0; i < positive.size(); ++i)
        if (positive[i] != static_cast<int32_t>(i / run) + 1) return 1;
    return 0;
}

}  // namespace kavrel::brdctl
