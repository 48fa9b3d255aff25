#include "brdctl/dac/chunks_in_flight.h"

#include "kavrel/hostlink.h"

namespace kavrel::brdctl {

static_assert(ChunksInFlight::kDepth <= HOSTLINK_SLOTS, "one hostlink slot per chunk in flight");

ChunksInFlight::~ChunksInFlight() {
    if (!empty()) cancel();
}

std::span<uint8_t> ChunksInFlight::next_buffer(size_t bytes) const {
    if (full() || bytes > HOSTLINK_SLOT_BYTES) return {};
    uint8_t* buffer = hostlink_slot_buffer(slot_at(count_));
    return buffer ? std::span<uint8_t>(buffer, bytes) : std::span<uint8_t>{};
}

int32_t ChunksInFlight::begin(size_t bytes) {
    if (full() || bytes > HOSTLINK_SLOT_BYTES) {
        cancel();
        return HOSTLINK_BULK_WRITE_FAILED;
    }
    if (const int32_t s = hostlink_write_begin(slot_at(count_), static_cast<uint32_t>(bytes)); s != HOSTLINK_OK) {
        cancel();
        return s;
    }
    bytes_[slot_at(count_)] = bytes;
    ++count_;
    return HOSTLINK_OK;
}

int32_t ChunksInFlight::wait_oldest(size_t& bytes) {
    if (empty()) return HOSTLINK_BULK_WRITE_FAILED;
    bytes = bytes_[first_];
    const int32_t s = hostlink_wait(slot_at(0));
    first_ = slot_at(1);
    --count_;
    // A failed wait has already taken back the rest.
    if (s != HOSTLINK_OK) count_ = 0;
    return s;
}

void ChunksInFlight::cancel() {
    hostlink_cancel();
    count_ = 0;
}

}  // namespace kavrel::brdctl
