/*
 * Keeps one countdown per declared kind: arm loads it and fails steps it once per operation, so a
 * test picks which later operations break.
 */
#include "emu/core/faults.h"

namespace kavrel::emu {

void Faults::declare(const std::string& kind) { counters_.try_emplace(kind); }

bool Faults::arm(std::string_view kind, uint32_t after, uint32_t count) {
    auto it = counters_.find(kind);
    if (it == counters_.end()) return false;
    it->second.after = after;
    it->second.count = count;
    return true;
}

bool Faults::fails(std::string_view kind) {
    auto it = counters_.find(kind);
    if (it == counters_.end()) return false;
    Counter& c = it->second;
    ++c.ops;
    if (c.count == 0) return false;
    // With after = 2 and count = 1, two operations pass, the third fails and later ones pass
    // again.
    if (c.after > 0) {
        --c.after;
        return false;
    }
    --c.count;
    return true;
}

uint64_t Faults::ops(std::string_view kind) const {
    auto it = counters_.find(kind);
    return it == counters_.end() ? 0 : it->second.ops;
}

}  // namespace kavrel::emu
