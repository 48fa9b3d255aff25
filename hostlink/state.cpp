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
    if (s.read_transfer) cancel_and_reap(*s.read_transfer);
    for (Slot& slot : s.slots) {
        if (slot.transfer) cancel_and_reap(*slot.transfer);
        slot.started = false;
    }
}

bool reset_device() {
    State& s = state();
    if (!s.open) return false;
    cancel_in_flight();
    return s.open->reset();
}

}  // namespace kavrel::hostlink
