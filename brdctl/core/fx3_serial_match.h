// Pairing a board serial with an FX3 device of hostlink's device list.
#pragma once

#include <cstdint>
#include <string_view>

namespace kavrel::brdctl {

// The position of the first entry of the comma-separated serial list whose
// text, blanks removed, equals the requested serial in its first 8
// characters (the requested serial must end where a shorter entry ends).
// Positions are device indexes: an empty entry, left by a device that did
// not answer, keeps its place and never matches. -1 when nothing matches
// among the first `count` entries.
int32_t match_fx3_serial(std::string_view serial_list, int32_t count, const char* requested);

}  // namespace kavrel::brdctl
