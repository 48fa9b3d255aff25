/*
 * Models a link by deadlines alone: each transfer is booked behind the one before it, and the
 * caller spins until its deadline passes. Started transfers finish in the order they were started.
 */
#include "support/link_model.h"

#include <algorithm>

namespace kavrel::bench {

namespace {

constexpr size_t kAreaBytes = 2 * size_t{brdctl::kMaxChunkWords};

void wait_until(std::chrono::steady_clock::time_point t) {
    while (std::chrono::steady_clock::now() < t) {
    }
}

}  // namespace

LinkModelChunks::LinkModelChunks(double bytes_per_second, uint32_t depth)
    : rate_(bytes_per_second), depth_(depth), areas_(std::max<size_t>(depth, 1) * kAreaBytes) {}

LinkModelChunks::Clock::time_point LinkModelChunks::schedule(size_t bytes) {
    const auto duration = std::chrono::duration<double>(static_cast<double>(bytes) / rate_);
    // At 1e6 bytes/s, two 500,000-byte transfers asked for together end after 0.5 s and 1 s; idle
    // time is not credited.
    free_at_ = std::max(Clock::now(), free_at_) + std::chrono::duration_cast<Clock::duration>(duration);
    return free_at_;
}

int32_t LinkModelChunks::fetch(std::span<uint8_t> raw) {
    wait_until(schedule(raw.size()));
    return 0;
}

int32_t LinkModelChunks::start_fetch(size_t bytes) {
    // Areas are reused in turn: at depth 2 the third start takes area 0 again. Needs a nonzero
    // depth_ and bytes within kAreaBytes.
    const size_t area = started_++ % depth_ * kAreaBytes;
    in_flight_.push_back({schedule(bytes), std::span<const uint8_t>(areas_).subspan(area, bytes)});
    return 0;
}

int32_t LinkModelChunks::finish_fetch(std::span<const uint8_t>& chunk) {
    if (in_flight_.empty()) return -1;
    wait_until(in_flight_.front().done);
    chunk = in_flight_.front().bytes;
    in_flight_.pop_front();
    return 0;
}

}  // namespace kavrel::bench
