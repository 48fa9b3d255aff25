/*
 * Gathers the model factories into one list, sorted again after each registration.
 */
#include "emu/core/model.h"

#include <algorithm>
#include <vector>

namespace kavrel::emu {

namespace {
// Local to the function, so the list exists whichever source file's static initialiser registers
// first.
std::vector<ModelEntry>& entries() {
    static std::vector<ModelEntry> list;  // filled during static initialisation
    return list;
}
}  // namespace

bool register_model(int order, ModelFactory factory) {
    auto& list = entries();
    list.push_back({order, factory});
    // Stable, so models of equal order keep their registration order.
    std::ranges::stable_sort(list, {}, &ModelEntry::order);
    return true;
}

std::span<const ModelEntry> registered_models() { return entries(); }

}  // namespace kavrel::emu
