/*
 * Owns the boards in a map keyed by id and tells an optional observer about plugs and unplugs. The
 * map changes, and `plugged` and `leaving` run, inside a scope that holds the lock; `settle` runs
 * once that scope has ended. unplug only marks a board absent, and its object lives on until
 * unplug_all destroys it.
 */
#include "emu/core/registry.h"

#include <cstring>
#include <map>
#include <memory>
#include <optional>

namespace kavrel::emu {

namespace {
// Ids are never reused, so a handle kept by a transport layer cannot reach a
// later board by accident.
struct Boards {
    std::map<int, std::unique_ptr<Board>> by_id;
    int next_id = 0;
    std::optional<PlugObserver> observer;
};
Boards& boards() {
    static Boards all;
    return all;
}
}  // namespace

std::unique_lock<std::recursive_mutex> lock_boards() {
    // Recursive, so a thread that already holds the lock can take it again, for instance by
    // calling plug.
    static std::recursive_mutex m;
    return std::unique_lock(m);
}

void observe_plugs(const PlugObserver& observer) { boards().observer = observer; }

void settle_faces() {
    if (boards().observer) boards().observer->settle();
}

int plug(const char* serial8, int revision) {
    if (serial8 == nullptr || (revision != kRevisionD && revision != kRevisionEarly)) return -1;
    if (std::strlen(serial8) != 8) return -1;
    auto& all = boards();
    int id = -1;
    {
        const auto lock = lock_boards();
        id = all.next_id++;
        Board& b = *all.by_id.emplace(id, std::make_unique<Board>(id, serial8, revision)).first->second;
        if (all.observer) all.observer->plugged(b);
    }
    if (all.observer) all.observer->settle();
    return id;
}

bool unplug(int id) {
    auto& all = boards();
    {
        const auto lock = lock_boards();
        Board* b = find_present(id);
        if (b == nullptr) return false;
        // The object stays in the map so that find still reaches it; a second unplug of the same
        // id returns false.
        b->present = false;
        if (all.observer) all.observer->leaving(id);
    }
    if (all.observer) all.observer->settle();
    return true;
}

void unplug_all() {
    auto& all = boards();
    {
        const auto lock = lock_boards();
        // Boards already marked absent are still in the map, so the observer hears `leaving` for
        // them here too.
        if (all.observer)
            for (auto& [id, b] : all.by_id) all.observer->leaving(id);
        all.by_id.clear();
    }
    if (all.observer) all.observer->settle();
}

Board* find(int id) {
    auto& all = boards().by_id;
    auto it = all.find(id);
    return it == all.end() ? nullptr : it->second.get();
}

Board* find_present(int id) {
    Board* b = find(id);
    return b != nullptr && b->present ? b : nullptr;
}

std::vector<Board*> present_boards() {
    std::vector<Board*> out;
    for (auto& [id, b] : boards().by_id)
        if (b->present) out.push_back(b.get());
    return out;
}

}  // namespace kavrel::emu
