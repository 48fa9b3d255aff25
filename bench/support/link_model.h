// A model of the board's bulk link for readback benchmarks: a chunk's
// transfer completes bytes / rate after the link is free to take it, and
// runs without the CPU (as the link's DMA would), so a readback that
// overlaps its transfers with the delivery sees the link's time only once.
// The chunk bytes are whatever the areas already hold.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>

#include "brdctl/adc/readback.h"

namespace kavrel::bench {

class LinkModelChunks final : public brdctl::ChunkSource {
public:
    // `overlap` false: every transfer is waited for when it is asked for.
    LinkModelChunks(double bytes_per_second, bool overlap) : rate_(bytes_per_second), overlap_(overlap) {}

    int32_t begin_readout(brdctl::BoardRecord&, uint64_t, uint32_t) override { return 0; }
    int32_t fetch(std::span<uint8_t> raw) override {
        start_fetch(raw);
        return finish_fetch();
    }
    bool overlaps() const override { return overlap_; }
    int32_t start_fetch(std::span<uint8_t> raw) override;
    int32_t finish_fetch() override;

private:
    using Clock = std::chrono::steady_clock;
    double rate_;
    bool overlap_;
    Clock::time_point free_at_{};  // when the link has finished every transfer asked for
};

}  // namespace kavrel::bench
