// The bulk reads of a readback call kept in flight through hostlink's
// overlapped slots: each chunk's read lands in the next slot's buffer (the
// kernel's DMA memory where it offers it), and the chunk is delivered from
// there. Reads are waited for in the order they were started, as the board
// streams the capture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "kavrel/hostlink.h"

namespace kavrel::brdctl {

class BulkReadRing {
public:
    static constexpr uint32_t kDepth = HOSTLINK_SLOTS;

    BulkReadRing() = default;
    BulkReadRing(const BulkReadRing&) = delete;
    BulkReadRing& operator=(const BulkReadRing&) = delete;
    ~BulkReadRing() { cancel(); }

    // Starts the next read of `bytes` (at most a slot's): 0 or 6008.
    [[nodiscard]] int32_t start(size_t bytes);
    // Waits for the oldest read: 0 with its bytes in `chunk`, or 6008 with
    // nothing left in flight. A read that needed a device reset to come is
    // followed by the reads behind it, started again.
    [[nodiscard]] int32_t finish(std::span<const uint8_t>& chunk);
    // Takes back every read in flight.
    void cancel();

private:
    static int32_t slot(uint64_t n) { return static_cast<int32_t>(n % kDepth); }
    int32_t begin(uint64_t n);

    uint32_t bytes_[kDepth] = {};
    uint64_t started_ = 0;   // reads started so far
    uint64_t finished_ = 0;  // reads waited for so far
};

}  // namespace kavrel::brdctl
