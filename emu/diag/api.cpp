// The virtual board's C API for the reconfiguration controller (kavrel/emu.h).
#include "emu/core/registry.h"
#include "emu/diag/reconfig_controller.h"
#include "kavrel/emu.h"

namespace {

// Gives null both for an unknown board number and for a board without this model, so callers need
// one test. Each function below takes the board lock before calling this and holds it until it is
// done with the pointer.
kavrel::emu::ReconfigController* controller(int32_t board) {
    kavrel::emu::Board* b = kavrel::emu::find(board);
    return b ? b->model<kavrel::emu::ReconfigController>() : nullptr;
}

}  // namespace

extern "C" {

size_t kavrel_emu_reconfig_count(int32_t board) {
    const auto lock = kavrel::emu::lock_boards();
    const auto* c = controller(board);
    return c ? c->commands().size() : 0;
}

// The index counts from the oldest command since the last clear. On -1 nothing is written to out.
int kavrel_emu_reconfig_at(int32_t board, size_t index, kavrel_emu_reconfig_command* out) {
    const auto lock = kavrel::emu::lock_boards();
    const auto* c = controller(board);
    if (!c || !out || index >= c->commands().size()) return -1;
    *out = c->commands()[index];
    return 0;
}

void kavrel_emu_reconfig_clear(int32_t board) {
    const auto lock = kavrel::emu::lock_boards();
    if (auto* c = controller(board)) c->clear_commands();
}

// A register that was never written gives -1, which sets it apart from one that holds 0.
int kavrel_emu_reconfig_value(int32_t board, int32_t group, uint32_t channel, uint32_t offset, uint32_t* value) {
    const auto lock = kavrel::emu::lock_boards();
    const auto* c = controller(board);
    if (!c || !value) return -1;
    const auto v = c->value(group, channel, offset);
    if (!v) return -1;
    *value = *v;
    return 0;
}

}  // extern "C"
