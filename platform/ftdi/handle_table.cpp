/*
 * Turns port keys into numeric handles that are offsets into a slot vector, and opens or closes
 * the port behind each one. Slots are never removed or reordered, which keeps every issued handle
 * valid; closing drops only the open port.
 */
#include "platform/ftdi/handle_table.h"

namespace kavrel::ftdi {

namespace {
// Handles start well above 0, so a zero-filled record or -1 is never one.
constexpr FT_HANDLE kFirstHandle = 0x100;
}  // namespace

FT_HANDLE HandleTable::enter(std::shared_ptr<PortEntry> entry) {
    // The third distinct key gets index 2, handle 0x102. A known key keeps its index and any open
    // port; only the entry is replaced.
    const auto [it, added] = by_key_.try_emplace(entry->identity().key, slots_.size());
    if (added)
        slots_.push_back({std::move(entry), nullptr});
    else
        slots_[it->second].entry = std::move(entry);
    return kFirstHandle + static_cast<FT_HANDLE>(it->second);
}

const HandleTable::Slot* HandleTable::slot(FT_HANDLE handle) const {
    if (handle < kFirstHandle || handle - kFirstHandle >= slots_.size()) return nullptr;
    return &slots_[handle - kFirstHandle];
}

HandleTable::Slot* HandleTable::slot(FT_HANDLE handle) {
    return const_cast<Slot*>(static_cast<const HandleTable*>(this)->slot(handle));
}

bool HandleTable::is_open(FT_HANDLE handle) const {
    const Slot* s = slot(handle);
    return s && s->port;
}

FT_STATUS HandleTable::use(FT_HANDLE handle, Port*& port) {
    port = nullptr;
    Slot* s = slot(handle);
    if (!s) return FT_INVALID_HANDLE;
    // A failed open leaves the slot closed, so the next use tries again.
    if (!s->port) s->port = s->entry->open();
    if (!s->port) return FT_DEVICE_NOT_OPENED;
    port = s->port.get();
    return FT_OK;
}

FT_STATUS HandleTable::close(FT_HANDLE handle) {
    Slot* s = slot(handle);
    if (!s) return FT_INVALID_HANDLE;
    s->port.reset();
    return FT_OK;
}

}  // namespace kavrel::ftdi
