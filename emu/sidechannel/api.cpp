// The C API of the side-channel register devices (kavrel/emu.h).
#include "emu/core/registry.h"
#include "emu/sidechannel/side_channel.h"
#include "kavrel/emu.h"

namespace {

// Returns a pointer into the device's own registers, so callers take the board lock first and hold
// it while they use the pointer.
uint8_t* register_of(int32_t board, int32_t select_line, uint32_t address) {
    kavrel::emu::Board* b = kavrel::emu::find(board);
    kavrel::emu::SideChannel* bus = b ? b->model<kavrel::emu::SideChannel>() : nullptr;
    kavrel::emu::RegisterDevice* device = bus ? bus->device(select_line) : nullptr;
    // Rejected here because at() masks the address: 0x8000 would otherwise reach register 0.
    if (!device || address > kavrel::emu::RegisterDevice::kAddressMask) return nullptr;
    return &device->at(address);
}

}  // namespace

extern "C" {

int kavrel_emu_side_register(int32_t board, int32_t select_line, uint32_t address, uint8_t* value) {
    const auto lock = kavrel::emu::lock_boards();
    const uint8_t* r = register_of(board, select_line, address);
    // A null destination fails in the same way as a missing register, with nothing written.
    if (!r || !value) return -1;
    *value = *r;
    return 0;
}

// Stores straight into the register, without a bus frame.
int kavrel_emu_side_set_register(int32_t board, int32_t select_line, uint32_t address, uint8_t value) {
    const auto lock = kavrel::emu::lock_boards();
    uint8_t* r = register_of(board, select_line, address);
    if (!r) return -1;
    *r = value;
    return 0;
}

}  // extern "C"
