// The host's two parallel lists (names and values, entries separated by line
// feeds), cut and normalised in the caller's buffers: each entry loses its
// blanks and is zero-terminated in place, and names are lower-cased into keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "brdctl/core/board_profile.h"

namespace kavrel::brdctl {

struct ParameterPair {
    std::string_view key;    // blank-free, lower-case
    std::string_view value;  // blank-free, case kept
};

// Fills `pairs` in list order and returns 0; KAVREL_LIST_MISMATCH when the
// lists hold different numbers of entries, KAVREL_BEYOND_LIMITS when either
// list is beyond `limits`. Both texts are left untouched unless 0 is returned.
int32_t parse_parameter_lists(char* names, char* values, const ListLimits& limits, std::vector<ParameterPair>& pairs);

}  // namespace kavrel::brdctl
