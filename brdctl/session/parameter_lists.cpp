/*
 * Cuts two line-feed separated texts into key and value pairs that are matched by position. All
 * checks run on the untouched texts, and only then are the buffers rewritten. The pairs are views
 * into those buffers, so the buffers must outlive them.
 */
#include "brdctl/session/parameter_lists.h"

#include <algorithm>
#include <cstring>

#include "brdctl/core/remove_blanks.h"
#include "brdctl/session/value_text.h"
#include "kavrel/brdctl.h"

namespace kavrel::brdctl {

namespace {

bool within(const std::vector<std::string_view>& entries, const ListLimits& limits) {
    if (entries.size() > limits.max_entries) return false;
    return std::all_of(entries.begin(), entries.end(), [&](std::string_view e) {
        // Blanks do not count towards the limit, since they are removed later: "a b" has length 2.
        return static_cast<std::size_t>(e.size() - std::count(e.begin(), e.end(), ' ')) <= limits.max_entry_length;
    });
}

// Compacts one entry of `text` in place and zero-terminates it.
std::string_view normalise(char* text, std::string_view entry) {
    char* const start = text + (entry.data() - text);
    const std::size_t length = remove_blanks(entry, start);
    start[length] = '\0';  // lands on a freed blank, the line feed or the terminator
    return {start, length};
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

int32_t parse_parameter_lists(char* names, char* values, const ListLimits& limits, std::vector<ParameterPair>& pairs) {
    pairs.clear();
    const std::vector<std::string_view> name_entries = split_items(names, "\n");
    const std::vector<std::string_view> value_entries = split_items(values, "\n");
    if (!within(name_entries, limits) || !within(value_entries, limits)) return KAVREL_BEYOND_LIMITS;
    // Empty lines are not entries, so names "a\nb\nc" against values "1\n\n3" is three against
    // two, a mismatch.
    if (name_entries.size() != value_entries.size()) return KAVREL_LIST_MISMATCH;

    // Must follow the splitting: once line feeds become terminators, strlen would see no further
    // than the first one. The views already cut keep their lengths.
    std::replace(names, names + std::strlen(names), '\n', '\0');
    std::replace(values, values + std::strlen(values), '\n', '\0');
    pairs.reserve(name_entries.size());
    for (std::size_t i = 0; i < name_entries.size(); ++i) {
        const std::string_view key = normalise(names, name_entries[i]);
        char* const k = names + (key.data() - names);
        // Lower-cases within the buffer, so the view in `key` sees the change.
        std::transform(k, k + key.size(), k, lower);
        pairs.push_back({key, normalise(values, value_entries[i])});
    }
    return KAVREL_OK;
}

}  // namespace kavrel::brdctl
