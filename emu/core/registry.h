// The plugged virtual boards of this process.
#pragma once

#include <vector>

#include "emu/core/board.h"

namespace kavrel::emu {

int plug(const char* serial8, int revision);
bool unplug(int id);
void unplug_all();
// The board with this id if it is still plugged (present), else nullptr.
Board* find_present(int id);
// The board with this id, present or not (logs stay readable after an unplug fault).
Board* find(int id);
// Present boards in plug order.
std::vector<Board*> present_boards();

}  // namespace kavrel::emu
