// Names every status a board call can return, for messages of the kavrel tool
// and the Python module: "status 19: board not found".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kavrel::tool {

// What the code means, without the number; a code no library returns reads
// "unknown status".
std::string_view status_meaning(int32_t status);

// "status 19: board not found"; a capture or pattern too large for the DDR
// names its limit: "status 0x7C000400: too large for the DDR (at most 1024 x 1024 samples)".
std::string status_text(int32_t status);

// True for the too-large pattern (KAVREL_TOO_LARGE OR a size in units of 1024).
bool is_too_large(int32_t status);

}  // namespace kavrel::tool
