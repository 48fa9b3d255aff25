#include "emu/transport/ftdi_transport.h"

#include "emu/bridge/bridge.h"
#include "emu/core/registry.h"
#include "emu/usbfs/testbed.h"

namespace kavrel::emu::transport {

namespace {

Bridge* bridge_of(Board* b) { return b ? b->model<Bridge>() : nullptr; }

BridgePort* shown_port(int board, int port) {
    Bridge* bridge = bridge_of(find_present(board));
    return bridge && port < bridge->shown_ports() ? bridge->port(port) : nullptr;
}

// The open port, after counting one transfer; nullptr when the transfer fails.
BridgePort* transfer_to(int board, int port) {
    BridgePort* p = shown_port(board, port);
    if (!p || !p->is_open()) return nullptr;
    return find_present(board)->transfer({}) ? p : nullptr;
}

bool fails(int board, const char* kind) { return find_present(board)->faults.fails(kind); }

// A set-up call of the host (reset, settings, purge, bit mode), after
// counting one transfer; nullptr when it fails.
BridgePort* set_up(int board, int port) {
    BridgePort* p = transfer_to(board, port);
    return p && !fails(board, "ftdi_config") ? p : nullptr;
}

}  // namespace

std::vector<FtdiPort> ftdi_ports() {
    std::vector<FtdiPort> out;
    if (usbfs::active()) return out;  // the boards are on the usbfs face instead
    for (Board* b : present_boards()) {
        Bridge* bridge = bridge_of(b);
        if (!bridge) continue;
        for (int i = 0; i < bridge->shown_ports(); ++i)
            out.push_back({b->id, i, bridge->serial(i), bridge->port(i)->description});
    }
    return out;
}

bool ftdi_open(int board, int port) {
    BridgePort* p = shown_port(board, port);
    if (!p || fails(board, "ftdi_open")) return false;
    p->open();
    return true;
}

void ftdi_close(int board, int port) {
    // The port is closed even on a board that left, so its logs stay readable.
    if (Bridge* bridge = bridge_of(find(board)))
        if (BridgePort* p = bridge->port(port)) p->close();
}

bool ftdi_offers_mode(uint8_t mode) { return make_port_mode(mode) != nullptr; }

bool ftdi_reset(int board, int port) {
    BridgePort* p = set_up(board, port);
    if (p) p->reset();
    return p != nullptr;
}

bool ftdi_configure(int board, int port, const std::function<void(kavrel_emu_ftdi_config&)>& change) {
    BridgePort* p = set_up(board, port);
    if (p) change(p->config);
    return p != nullptr;
}

bool ftdi_set_bit_mode(int board, int port, uint8_t mask, uint8_t mode) {
    BridgePort* p = set_up(board, port);
    return p && p->set_bit_mode(mask, mode);
}

// A status query of the host (pins, queue), after counting one transfer;
// nullptr when it fails.
BridgePort* status_query(int board, int port) {
    BridgePort* p = transfer_to(board, port);
    return p && !fails(board, "ftdi_status") ? p : nullptr;
}

bool ftdi_pins(int board, int port, uint8_t& levels) {
    BridgePort* p = status_query(board, port);
    if (p) levels = p->pins();
    return p != nullptr;
}

bool ftdi_queue_status(int board, int port, size_t& queued) {
    BridgePort* p = status_query(board, port);
    if (p) queued = p->queued();
    return p != nullptr;
}

bool ftdi_read(int board, int port, std::span<uint8_t> out, size_t& got) {
    got = 0;
    BridgePort* p = transfer_to(board, port);
    if (!p || fails(board, "ftdi_read")) return false;
    if (fails(board, "ftdi_read_short")) out = out.first(out.size() / 2);
    got = p->read(out);
    return true;
}

bool ftdi_write(int board, int port, std::span<const uint8_t> data, size_t& written) {
    written = 0;
    BridgePort* p = transfer_to(board, port);
    if (!p || fails(board, "ftdi_write_error")) return false;
    if (fails(board, "ftdi_write")) data = data.first(data.size() / 2);
    p->write(data, !fails(board, "ftdi_queue"));
    written = data.size();
    return true;
}

bool ftdi_purge(int board, int port, bool rx, bool /*tx*/) {
    BridgePort* p = set_up(board, port);
    if (p && rx) p->purge_receive();
    return p != nullptr;
}

}  // namespace kavrel::emu::transport
