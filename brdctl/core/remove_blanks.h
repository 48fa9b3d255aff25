// Blank removal: parameter names and values, and FX3 serial numbers, are
// compared without their blanks (0x20). Other white space is kept.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kavrel::brdctl {

// `text` without any blank.
std::string remove_blanks(std::string_view text);

// Writes `text` without blanks to `out` and returns the length written (no
// terminator). `out` needs room for text.size() characters and may be
// text.data() itself, which compacts the text in place.
std::size_t remove_blanks(std::string_view text, char* out);

}  // namespace kavrel::brdctl
