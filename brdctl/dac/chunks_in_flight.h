// Upload chunks on the link: up to two bulk OUT transfers in flight from
// hostlink's slot buffers, so the next chunk is on its way while the last
// one completes. Taken back in the order they went out; whatever is still
// in flight when the queue goes away is cancelled, so no transfer outlives
// the call that started it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kavrel::brdctl {

class ChunksInFlight {
public:
    static constexpr int32_t kDepth = 2;

    ChunksInFlight() = default;
    ChunksInFlight(const ChunksInFlight&) = delete;
    ChunksInFlight& operator=(const ChunksInFlight&) = delete;
    ~ChunksInFlight();

    [[nodiscard]] bool full() const { return count_ == kDepth; }
    [[nodiscard]] bool empty() const { return count_ == 0; }

    // The buffer the next chunk goes out from; empty when no device is open
    // or the chunk does not fit a slot.
    [[nodiscard]] std::span<uint8_t> next_buffer(size_t bytes) const;
    // Starts the next buffer's first `bytes` on the link: 0, or the bulk
    // write status with everything in flight cancelled.
    [[nodiscard]] int32_t begin(size_t bytes);
    // Waits for the oldest chunk: 0 with its byte count in `bytes`, or the
    // bulk write status with everything in flight cancelled.
    [[nodiscard]] int32_t wait_oldest(size_t& bytes);
    void cancel();

private:
    [[nodiscard]] int32_t slot_at(int32_t i) const { return (first_ + i) % kDepth; }

    size_t bytes_[kDepth] = {};  // of the chunk in each slot
    int32_t first_ = 0;
    int32_t count_ = 0;
};

}  // namespace kavrel::brdctl
