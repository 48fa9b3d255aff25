#include "emu/core/registry.h"

#include <cstring>
#include <map>
#include <memory>

namespace kavrel::emu {

namespace {
// Ids are never reused, so a handle kept by a transport layer cannot reach a
// later board by accident.
struct Boards {
    std::map<int, std::unique_ptr<Board>> by_id;
    int next_id = 0;
};
Boards& boards() {
    static Boards all;
    return all;
}
}  // namespace

int plug(const char* serial8, int revision) {
    if (serial8 == nullptr || (revision != kRevisionD && revision != kRevisionEarly)) return -1;
    if (std::strlen(serial8) != 8) return -1;
    auto& all = boards();
    const int id = all.next_id++;
    all.by_id.emplace(id, std::make_unique<Board>(id, serial8, revision));
    return id;
}

bool unplug(int id) {
    Board* b = find_present(id);
    if (b == nullptr) return false;
    b->present = false;
    return true;
}

void unplug_all() { boards().by_id.clear(); }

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
