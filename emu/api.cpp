// The C API of the virtual board (kavrel/emu.h).
#include "emu/core/registry.h"
#include "kavrel/emu.h"

using kavrel::emu::Board;
using kavrel::emu::find;
using kavrel::emu::find_present;

extern "C" {

int kavrel_emu_plug(const char* serial8, int32_t revision) { return kavrel::emu::plug(serial8, revision); }

// Turns the bool into the convention of this API: 0 for success, -1 for failure.
int kavrel_emu_unplug(int32_t board) { return kavrel::emu::unplug(board) ? 0 : -1; }

void kavrel_emu_unplug_all(void) { kavrel::emu::unplug_all(); }

// Returns -1 for an unknown board, a null name or a setting that is refused.
int kavrel_emu_set(int32_t board, const char* name, int64_t value) {
    // Kept outside the inner block because the lock must be released before settle_faces is
    // called, and the result is needed after that.
    bool ok = false;
    {
        const auto lock = kavrel::emu::lock_boards();
        Board* b = find(board);
        ok = b && name && b->settings.set(name, value);
    }
    kavrel::emu::settle_faces();  // a setting may make a device enumerate again
    return ok ? 0 : -1;
}

// The output is written only on success; a failed call leaves the caller's value as it was.
int kavrel_emu_get(int32_t board, const char* name, int64_t* value) {
    const auto lock = kavrel::emu::lock_boards();
    Board* b = find(board);
    if (!b || !name || !value) return -1;
    auto v = b->settings.get(name);
    if (!v) return -1;
    *value = *v;
    return 0;
}

int kavrel_emu_set_source(int32_t board, const char* description) {
    const auto lock = kavrel::emu::lock_boards();
    Board* b = find(board);
    // The tests run left to right, so set_source is reached only with a board and a description.
    return b && description && b->ddr.set_source(description) ? 0 : -1;
}

// An unknown board gives 0, just like an empty log.
size_t kavrel_emu_access_count(int32_t board) {
    const auto lock = kavrel::emu::lock_boards();
    Board* b = find(board);
    return b ? b->logs.access.size() : 0;
}

// Copies the entry out under the lock, so the caller's copy does not depend on the log afterwards.
// The index is checked again here because the lock is not held between the count and this call,
// and the log may have changed.
int kavrel_emu_access_at(int32_t board, size_t index, kavrel_emu_access* out) {
    const auto lock = kavrel::emu::lock_boards();
    Board* b = find(board);
    if (!b || !out || index >= b->logs.access.size()) return -1;
    *out = b->logs.access[index];
    return 0;
}

void kavrel_emu_access_clear(int32_t board) {
    const auto lock = kavrel::emu::lock_boards();
    // Clears through the logs object, which also holds the control and bulk-out lists, and not
    // through the access list alone. An unknown board is ignored.
    if (Board* b = find(board)) b->logs.clear();
}

int kavrel_emu_register(int32_t board, uint32_t address, uint32_t* value) {
    const auto lock = kavrel::emu::lock_boards();
    Board* b = find(board);
    // Rejects a null pointer before the register is looked up.
    if (!b || !value) return -1;
    *value = b->fpga.reg(address);
    return 0;
}

size_t kavrel_emu_ddr_read(int32_t board, uint64_t word_offset, uint16_t* out, size_t words) {
    const auto lock = kavrel::emu::lock_boards();
    Board* b = find(board);
    // A null buffer is allowed only when no words are asked for. The 0 returned for an unknown
    // board looks the same as a read that gave nothing.
    if (!b || (!out && words)) return 0;
    return b->ddr.read_words(word_offset, {out, words});
}

int kavrel_emu_fault(int32_t board, const char* kind, uint32_t after, uint32_t count) {
    const auto lock = kavrel::emu::lock_boards();
    // Looks the board up with find_present, unlike the other calls here, which use find.
    Board* b = find_present(board);
    return b && kind && b->faults.arm(kind, after, count) ? 0 : -1;
}

uint64_t kavrel_emu_fault_ops(int32_t board, const char* kind) {
    Board* b = find(board);
    // An unknown board or a null kind gives 0, the same as a count of zero.
    return b && kind ? b->faults.ops(kind) : 0;
}

size_t kavrel_emu_control_count(int32_t board) {
    const auto lock = kavrel::emu::lock_boards();
    Board* b = find(board);
    return b ? b->logs.control.size() : 0;
}

// Works as kavrel_emu_access_at does, on the control log: the index starts at 0 and must be below
// the count.
int kavrel_emu_control_at(int32_t board, size_t index, kavrel_emu_control* out) {
    const auto lock = kavrel::emu::lock_boards();
    Board* b = find(board);
    if (!b || !out || index >= b->logs.control.size()) return -1;
    *out = b->logs.control[index];
    return 0;
}

size_t kavrel_emu_bulk_out_count(int32_t board) {
    const auto lock = kavrel::emu::lock_boards();
    Board* b = find(board);
    return b ? b->logs.bulk_out.size() : 0;
}

int kavrel_emu_bulk_out_at(int32_t board, size_t index, uint32_t* length) {
    const auto lock = kavrel::emu::lock_boards();
    Board* b = find(board);
    // The three tests must keep this order, since the last one reads through the board pointer.
    if (!b || !length || index >= b->logs.bulk_out.size()) return -1;
    *length = b->logs.bulk_out[index];
    return 0;
}

}  // extern "C"
