// The hostlink_* overlapped transfers: slots whose buffers and transfer
// objects are kept while the device is open, so a caller can have the next
// chunk on the link while it works on the last one.
#include "common/c_guard.h"
#include "hostlink/state.h"
#include "kavrel/hostlink.h"

namespace kavrel::hostlink {

namespace {

// Looks a slot up for use and gives it its buffer the first time. The buffer then stays until
// close_device resets the slot, so a pointer from hostlink_slot_buffer holds across transfers but
// not across a close.
Slot* slot_of(int32_t index) {
    State& s = state();
    if (!s.open || index < 0 || index >= HOSTLINK_SLOTS) return nullptr;
    Slot& slot = s.slots[static_cast<size_t>(index)];
    if (!slot.memory) slot.memory = s.open->transfer_memory(HOSTLINK_SLOT_BYTES);
    return &slot;
}

// Starts a transfer and returns without waiting for it. A slot already started is refused: it must
// be waited for or cancelled first, as its buffer is still in use. For a write the caller fills
// the buffer before this call.
int32_t begin(int32_t index, uint32_t count, bool reading) {
    const int32_t failed = reading ? HOSTLINK_BULK_READ_FAILED : HOSTLINK_BULK_WRITE_FAILED;
    State& s = state();
    Slot* slot = slot_of(index);
    const auto endpoint = reading ? s.bulk_in : s.bulk_out;
    if (!slot || !endpoint || slot->started || count == 0 || count > HOSTLINK_SLOT_BYTES) return failed;
    // A slot keeps its transfer object for one direction; it is made anew
    // only when the slot changes direction.
    if (!slot->transfer || slot->reading != reading) slot->transfer = s.open->bulk_transfer(*endpoint);
    // Set before the start, so that `reading` matches the transfer object even when the start
    // fails.
    slot->reading = reading;
    if (!slot->transfer || !slot->transfer->start(slot->memory->bytes().first(count), kEndpointTimeoutMs))
        return failed;
    slot->count = count;
    slot->started = true;
    return HOSTLINK_OK;
}

// Unlike slot_of it allocates nothing, and it gives null for a slot with no transfer to wait for.
Slot* started_slot(int32_t index) {
    State& s = state();
    Slot* slot = s.open && index >= 0 && index < HOSTLINK_SLOTS ? &s.slots[static_cast<size_t>(index)] : nullptr;
    return slot && slot->started ? slot : nullptr;
}

// Waits once, up to kEndpointTimeoutMs, and never resets the device. A slot that was not started
// reports a read failure, whatever its last direction.
int32_t wait(int32_t index) {
    Slot* slot = started_slot(index);
    if (!slot) return HOSTLINK_BULK_READ_FAILED;
    const int32_t failed = slot->reading ? HOSTLINK_BULK_READ_FAILED : HOSTLINK_BULK_WRITE_FAILED;
    // Cleared before the outcome is known, so the slot can be begun again after a failure too.
    slot->started = false;
    size_t moved = 0;
    // A transfer that ends short of the count asked for is a failure.
    const bool ok = slot->transfer->wait(kEndpointTimeoutMs) && slot->transfer->finish(moved) && moved == slot->count;
    if (ok) return HOSTLINK_OK;
    // Takes back the transfers of all slots, not just this one: the others lose `started`, and
    // waiting for them fails until they are begun again.
    cancel_in_flight();
    return failed;
}

// Waits for a read with the same resets and restarts as Read_From_FPGA. `restarted` is written on
// the early failures too, so the caller can read it after any result.
int32_t read_wait(int32_t index, int32_t* restarted) {
    if (restarted) *restarted = 0;
    Slot* slot = started_slot(index);
    if (!slot || !slot->reading) return HOSTLINK_BULK_READ_FAILED;
    slot->started = false;
    int resets = 0;
    // A reset inside this call cancels the other slots' transfers, while this slot's read is
    // started again. `restarted` tells the caller that those others must be begun anew; it is set
    // even when this read fails in the end.
    const bool completed = wait_with_resets(*slot->transfer, slot->memory->bytes().first(slot->count), resets);
    if (restarted && resets > 0) *restarted = 1;
    size_t moved = 0;
    if (completed && slot->transfer->finish(moved) && moved == slot->count) return HOSTLINK_OK;
    cancel_in_flight();
    return HOSTLINK_BULK_READ_FAILED;
}

}  // namespace

}  // namespace kavrel::hostlink

using namespace kavrel::hostlink;

extern "C" {

uint8_t* hostlink_slot_buffer(int32_t slot) {
    return kavrel::c_guard<uint8_t*>(nullptr, [&]() -> uint8_t* {
        Slot* s = slot_of(slot);
        return s ? s->memory->bytes().data() : nullptr;
    });
}

int32_t hostlink_read_begin(int32_t slot, uint32_t count) {
    return kavrel::c_guard<int32_t>(HOSTLINK_BULK_READ_FAILED, [&] { return begin(slot, count, true); });
}

int32_t hostlink_write_begin(int32_t slot, uint32_t count) {
    return kavrel::c_guard<int32_t>(HOSTLINK_BULK_WRITE_FAILED, [&] { return begin(slot, count, false); });
}

int32_t hostlink_wait(int32_t slot) {
    return kavrel::c_guard<int32_t>(HOSTLINK_BULK_READ_FAILED, [&] { return wait(slot); });
}

int32_t hostlink_read_wait(int32_t slot, int32_t* restarted) {
    return kavrel::c_guard<int32_t>(HOSTLINK_BULK_READ_FAILED, [&] { return read_wait(slot, restarted); });
}

// Afterwards no slot counts as started, so a wait on any of them fails until its next begin.
void hostlink_cancel(void) {
    kavrel::c_guard<int32_t>(0, [] {
        cancel_in_flight();
        return 0;
    });
}

}  // extern "C"
