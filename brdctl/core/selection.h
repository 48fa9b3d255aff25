// Selecting a board and leaving it, as both board builds do around their
// own connection handling.
#pragma once

#include <cstdint>

#include "brdctl/core/context.h"

namespace kavrel::brdctl {

inline constexpr int32_t kNoSession = -1;

// The current board's session ends (session_mode and dac_stream_active -1)
// and no board is current.
void deselect_board(Context& ctx, BoardRecord& current);

// Makes board `index` current with its operation state reset; an index
// outside 0..count-1 or beyond the table gets KAVREL_NO_BOARD and leaves the
// current board as it was.
[[nodiscard]] int32_t make_current(Context& ctx, int32_t index, int32_t count);

}  // namespace kavrel::brdctl
