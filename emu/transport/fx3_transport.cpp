/*
 * Forwards host calls to the FX3 model of the board with the given id. The board is looked up
 * afresh on each call, so one that has gone makes the call fail and no pointer is kept between
 * calls.
 */
#include "emu/transport/fx3_transport.h"

#include "emu/core/registry.h"
#include "emu/usbfs/testbed.h"

namespace kavrel::emu::transport {

namespace {
// Also null for a present board that has no FX3 model.
Fx3* fx3_of(int board) {
    Board* b = find_present(board);
    return b ? b->model<Fx3>() : nullptr;
}
}  // namespace

std::vector<Fx3Device> fx3_devices() {
    std::vector<Fx3Device> out;
    if (usbfs::active()) return out;  // the boards are on the usbfs face instead
    for (Board* b : present_boards())
        if (b->model<Fx3>()) out.push_back({b->id});
    return out;
}

bool fx3_present(int board) { return fx3_of(board) != nullptr; }

bool fx3_control(int board, const ControlSetup& setup, std::span<uint8_t> data, size_t& transferred) {
    // Cleared first, so a call on a missing board reports 0 bytes.
    transferred = 0;
    Fx3* f = fx3_of(board);
    return f && f->control(setup, data, transferred);
}

bool fx3_bulk_out(int board, std::span<const uint8_t> data) {
    Fx3* f = fx3_of(board);
    return f && f->bulk_out(data);
}

Fx3::BulkIn fx3_bulk_in(int board, std::span<uint8_t> out) {
    Fx3* f = fx3_of(board);
    return f ? f->bulk_in(out) : Fx3::BulkIn{false, 0};
}

bool fx3_reset(int board) {
    Fx3* f = fx3_of(board);
    return f && f->reset();
}

}  // namespace kavrel::emu::transport
