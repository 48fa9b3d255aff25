// Board discovery among the FTDI devices.
#pragma once

#include <cstddef>
#include <cstdint>

#include "brdctl/core/context.h"

namespace kavrel::brdctl {

inline constexpr uint32_t kMaxFtdiDevices = 100;
inline constexpr int kMaxBoards = kMaxFtdiDevices / kPortsPerBoard;
inline constexpr std::size_t kBoardSerialChars = 8;
// A serial list of kMaxBoards boards: 8 characters and a comma each, and the terminator.
inline constexpr std::size_t kSerialListSize = kMaxBoards * (kBoardSerialChars + 1) + 1;

// Fills the board table from the FTDI listing: every group of at least four
// ports whose descriptions begin with "KAVREL72" and whose serials share
// their first 8 characters is a board. 0, or KAVREL_NOT_FOUND when the
// listing fails or is empty (the records and board_count are then left as
// they were).
[[nodiscard]] int32_t discover_boards(Context& ctx, int32_t& board_count, char* serial_list, int32_t& list_length);

}  // namespace kavrel::brdctl
