/*
 * Reads lane mappings, bit-packing patterns and register lists by cutting the text into items and
 * converting each one. Malformed numbers are not reported but convert as far as they can, down to
 * 0; only too many items or an overlong one fail. Those limits are checked before the first entry
 * is appended, which keeps `out` empty on failure. Bit-packing items pass through field_between,
 * which prints as it reads, so parsing a text again repeats its output.
 */
#include "brdctl/session/structured_values.h"

#include <cstdio>

#include "brdctl/session/value_text.h"
#include "kavrel/brdctl.h"

namespace kavrel::brdctl {

namespace {

constexpr std::size_t kLaneDigitPosition = 4;  // "lane" is four characters

// For "C1S0[15:0]" with markers "S" and '[', the rest is "0[15:0]" and the result "0". Without an
// end marker the whole rest is returned.
std::string_view first_field(std::string_view text, std::string_view start_marker, char end_marker) {
    const std::size_t at = text.find(start_marker);
    if (at == std::string_view::npos) return "0";
    std::string_view rest = text.substr(at + start_marker.size());
    const std::size_t begin = rest.find_first_not_of(end_marker);
    if (begin == std::string_view::npos) return rest.substr(rest.size());  // empty, yet printable
    rest.remove_prefix(begin);
    return rest.substr(0, rest.find(end_marker));
}

uint32_t lane_digit(std::string_view label) {
    // Takes a single character, so "lane12" gives 1; a label of four characters or fewer gives 0.
    return label.size() > kLaneDigitPosition ? automatic_base_number(label.substr(kLaneDigitPosition, 1)) : 0;
}

uint32_t decimal_field(std::string_view item, std::string_view start_marker, char end_marker) {
    return static_cast<uint32_t>(decimal_number(field_between(item, start_marker, end_marker)));
}

}  // namespace

std::string_view field_between(std::string_view text, std::string_view start_marker, char end_marker) {
    const std::string_view field = first_field(text, start_marker, end_marker);
    // The view has no terminator of its own, so its length is passed as the precision.
    std::printf("\n%.*s", static_cast<int>(field.size()), field.data());
    return field;
}

int32_t parse_lane_mapping(std::string_view text, LaneMapping& out) {
    out = {};
    const std::vector<std::string_view> items = split_items(text, ":,");
    // Rounds up because a last label without a value still takes a place in the lane table: five
    // items need three.
    if ((items.size() + 1) / 2 > static_cast<std::size_t>(kLanePairs)) return KAVREL_BEYOND_LIMITS;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Position alone decides whether an item is a label or a value.
        if (i % 2 == 0)
            out.lanes.push_back(lane_digit(items[i]));
        else
            out.values.push_back(automatic_base_number(items[i]));
    }
    return KAVREL_OK;
}

int32_t parse_bitpacking_pattern(std::string_view text, std::vector<BitpackEntry>& out) {
    out.clear();
    const std::vector<std::string_view> items = split_items(text, ",");
    if (items.size() > static_cast<std::size_t>(kBitpackEntries)) return KAVREL_BEYOND_LIMITS;
    // A separate pass, so that a rejected pattern echoes nothing.
    for (const std::string_view item : items)
        if (item.size() > kMaxBitpackItemLength) return KAVREL_BEYOND_LIMITS;
    out.reserve(items.size());
    for (const std::string_view item : items) {
        BitpackEntry e{};
        // The order of these four calls is the order of the echoed lines; "C1S0[15:0]" gives 1, 0,
        // 15, 0.
        e.channel = decimal_field(item, "C", 'S');
        e.sample = decimal_field(item, "S", '[');
        e.msb = decimal_field(item, "[", ':');
        e.lsb = decimal_field(item, ":", ']');
        out.push_back(e);
    }
    return KAVREL_OK;
}

int32_t parse_register_list(std::string_view text, std::vector<RegisterTriple>& out) {
    out.clear();
    const std::vector<std::string_view> items = split_items(text, ":,");
    // Only whole triples count: 92 items make 30 and pass, 93 make 31 and fail.
    if (items.size() / 3 > kMaxRegisterTriples) return KAVREL_BEYOND_LIMITS;
    for (std::size_t i = 0; i + 3 <= items.size(); i += 3)
        out.push_back({automatic_base_number(items[i]), automatic_base_number(items[i + 1]),
                       automatic_base_number(items[i + 2])});
    return KAVREL_OK;
}

}  // namespace kavrel::brdctl
