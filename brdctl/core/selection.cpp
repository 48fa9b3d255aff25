#include "brdctl/core/selection.h"

#include "kavrel/brdctl.h"

namespace kavrel::brdctl {

void deselect_board(Context& ctx, BoardRecord& current) {
    current.session_mode = kNoSession;
    current.dac_stream_active = kNoSession;
    ctx.current_board = kNoBoard;
}

int32_t make_current(Context& ctx, int32_t index, int32_t count) {
    // An index the table does not hold is no board either, whatever the count.
    if (index < 0 || index >= count || index >= kBoardTableSize) return KAVREL_NO_BOARD;
    ctx.current_board = index;
    BoardRecord& board = ctx.boards[index];
    board.dac_stream_active = 0;
    board.session_mode = kNoSession;
    return KAVREL_OK;
}

}  // namespace kavrel::brdctl
