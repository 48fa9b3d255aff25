// The plugged virtual boards of this process.
#pragma once

#include <mutex>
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

// The one lock over every board and model: under the usbfs face umockdev's
// worker thread calls the models while the host's thread calls kavrel_emu_*.
std::unique_lock<std::recursive_mutex> lock_boards();

// Another face of the boards follows plugs and unplugs: `plugged` and
// `leaving` run under the lock, `settle` after it is released.
struct PlugObserver {
    void (*plugged)(Board& board);
    void (*leaving)(int id);
    void (*settle)();
};
void observe_plugs(const PlugObserver& observer);
// Runs the observer's `settle` (after a change made under the lock).
void settle_faces();

}  // namespace kavrel::emu
