#include "brdctl/core/library_state.h"

#include <cstddef>
#include <cstdlib>

namespace kavrel::brdctl {

namespace {

// One entry per state type of the library: a fixed table, so registering
// never allocates.
constexpr std::size_t kMaxStates = 16;

struct ResetTable {
    void (*resets[kMaxStates])();
    std::size_t count;
};

ResetTable& reset_table() {
    static ResetTable table{};
    return table;
}

}  // namespace

void on_library_reset(void (*reset)()) {
    ResetTable& table = reset_table();
    if (table.count == kMaxStates) std::abort();  // a new state type: raise kMaxStates
    table.resets[table.count++] = reset;
}

void reset_library() {
    const ResetTable& table = reset_table();
    for (std::size_t i = 0; i < table.count; ++i) table.resets[i]();
}

}  // namespace kavrel::brdctl
