// A model of the board's bulk link for readback benchmarks: a chunk's
// transfer completes bytes / rate after the link is free to take it, and
// runs without the CPU (as the link's DMA would), so a readback that keeps
// transfers in flight while it delivers sees the link's time only once.
// The chunk bytes are whatever the model's areas already hold.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "brdctl/adc/readback.h"

namespace kavrel::bench {

class LinkModelChunks final : public brdctl::ChunkSource {
public:
    // `depth` transfers in flight at most; 0: every transfer is waited for
    // when it is asked for.
    LinkModelChunks(double bytes_per_second, uint32_t depth);

    int32_t begin_readout(brdctl::BoardRecord&, uint64_t, uint32_t) override { return 0; }
    int32_t fetch(std::span<uint8_t> raw) override;
    uint32_t fetch_depth() const override { return depth_; }
    int32_t start_fetch(size_t bytes) override;
    int32_t finish_fetch(std::span<const uint8_t>& chunk) override;
    void cancel_fetches() override { in_flight_.clear(); }

private:
    using Clock = std::chrono::steady_clock;
    struct Transfer {
        Clock::time_point done;
        std::span<const uint8_t> bytes;
    };
    // When a transfer asked for now ends: after every one before it.
    Clock::time_point schedule(size_t bytes);

    double rate_;
    uint32_t depth_;
    std::vector<uint8_t> areas_;
    uint64_t started_ = 0;
    std::deque<Transfer> in_flight_;
    Clock::time_point free_at_{};  // when the link has finished every transfer asked for
};

}  // namespace kavrel::bench
