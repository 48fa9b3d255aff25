#include "hostlink/state.h"

namespace kavrel::hostlink {

State& state() {
    static State s;
    return s;
}

void cancel_and_reap(usb::BulkTransfer& transfer) {
    if (!transfer.pending()) return;
    transfer.abort();
    transfer.wait(kBulkWaitMs);
}

void cancel_in_flight() {
    State& s = state();
    std::vector<usb::BulkTransfer*> transfers;
    if (s.read_transfer) transfers.push_back(s.read_transfer.get());
    for (Slot& slot : s.slots) {
        if (slot.transfer) transfers.push_back(slot.transfer.get());
        slot.started = false;
    }
    // All cancelled before any is waited for: a later read must not take
    // the board's bytes while an earlier one is being taken back.
    for (usb::BulkTransfer* t : transfers)
        if (t->pending()) t->abort();
    for (usb::BulkTransfer* t : transfers) cancel_and_reap(*t);
}

bool reset_device() {
    State& s = state();
    if (!s.open) return false;
    cancel_in_flight();
    return s.open->reset();
}

bool wait_with_resets(usb::BulkTransfer& transfer, std::span<uint8_t> buffer, int& resets) {
    bool completed = transfer.wait(kBulkWaitMs);
    for (int retry = 0; retry < 2 && !completed; ++retry) {
        reset_device();
        ++resets;
        if (!transfer.start(buffer, kEndpointTimeoutMs)) return false;
        completed = transfer.wait(kBulkWaitMs);
    }
    if (!completed) cancel_and_reap(transfer);
    return completed;
}

}  // namespace kavrel::hostlink
