// The C API of the virtual FTDI bridge (kavrel/emu.h).
#include "emu/bridge/bridge.h"
#include "emu/core/bytes.h"
#include "emu/core/registry.h"
#include "kavrel/emu.h"

namespace {

// Logs and state stay readable after the board left.
kavrel::emu::BridgePort* port_of(int32_t board, int32_t port) {
    kavrel::emu::Board* b = kavrel::emu::find(board);
    kavrel::emu::Bridge* bridge = b ? b->model<kavrel::emu::Bridge>() : nullptr;
    // Null when the board is not found, has no Bridge model, or the index is outside 0 to 15.
    // Ports beyond the shown count still resolve, since port() checks kMaxPorts only.
    return bridge ? bridge->port(port) : nullptr;
}

}  // namespace

extern "C" {

size_t kavrel_emu_ftdi_written(int32_t board, int32_t port, uint8_t* out, size_t capacity) {
    const auto lock = kavrel::emu::lock_boards();
    const auto* p = port_of(board, port);
    return p ? kavrel::emu::copy_out(p->written, out, capacity) : 0;
}

// Empties only the log of written bytes; the receive queue and the read, write and reset counters
// keep their values.
void kavrel_emu_ftdi_clear(int32_t board, int32_t port) {
    const auto lock = kavrel::emu::lock_boards();
    if (auto* p = port_of(board, port)) p->written.clear();
}

int kavrel_emu_ftdi_set_description(int32_t board, int32_t port, const char* description) {
    const auto lock = kavrel::emu::lock_boards();
    auto* p = port_of(board, port);
    // Checked before the assignment because a std::string cannot be assigned from a null pointer;
    // on -1 the old description stays.
    if (!p || !description) return -1;
    p->description = description;
    return 0;
}

int kavrel_emu_ftdi_port_state(int32_t board, int32_t port, kavrel_emu_ftdi_port* out) {
    const auto lock = kavrel::emu::lock_boards();
    const auto* p = port_of(board, port);
    // On -1 nothing is written to *out, so the caller's struct keeps its earlier contents.
    if (!p || !out) return -1;
    *out = p->state();
    return 0;
}

}  // extern "C"
