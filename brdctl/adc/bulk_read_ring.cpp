#include "brdctl/adc/bulk_read_ring.h"

namespace kavrel::brdctl {

int32_t BulkReadRing::begin(uint64_t n) { return hostlink_read_begin(slot(n), bytes_[slot(n)]); }

int32_t BulkReadRing::start(size_t bytes) {
    if (started_ - finished_ >= kDepth || bytes > HOSTLINK_SLOT_BYTES) return HOSTLINK_BULK_READ_FAILED;
    bytes_[slot(started_)] = static_cast<uint32_t>(bytes);
    if (const int32_t s = begin(started_); s != 0) return s;
    ++started_;
    return HOSTLINK_OK;
}

int32_t BulkReadRing::finish(std::span<const uint8_t>& chunk) {
    if (finished_ == started_) return HOSTLINK_BULK_READ_FAILED;
    const int32_t n = slot(finished_);
    int32_t restarted = 0;
    if (const int32_t s = hostlink_read_wait(n, &restarted); s != 0) {
        finished_ = started_;  // hostlink took back the rest
        return s;
    }
    ++finished_;
    // The reset took back the reads behind this one; the board has not sent
    // their bytes yet, so they start again in their order.
    for (uint64_t k = finished_; restarted && k < started_; ++k) {
        if (const int32_t s = begin(k); s != 0) {
            cancel();
            return s;
        }
    }
    const uint8_t* bytes = hostlink_slot_buffer(n);
    if (!bytes) return HOSTLINK_BULK_READ_FAILED;
    chunk = {bytes, bytes_[n]};
    return HOSTLINK_OK;
}

void BulkReadRing::cancel() {
    if (finished_ == started_) return;
    hostlink_cancel();
    finished_ = started_;
}

}  // namespace kavrel::brdctl
