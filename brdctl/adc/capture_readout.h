// The board side of a readback: waiting for the capture to complete,
// starting the DDR readout, and fetching chunks through the bulk endpoint or
// the register window of firmware types 2 and 7.
#pragma once

#include <cstdint>
#include <span>

#include "brdctl/adc/bulk_read_ring.h"
#include "brdctl/adc/readback.h"

namespace kavrel::brdctl {

// Polls the capture-complete bit; KAVREL_CAPTURE_TIMEOUT once more than
// timeout_ms passed since t0 without it, or a failing read's status.
[[nodiscard]] int32_t wait_for_capture(uint64_t t0_ms, uint32_t timeout_ms);
// The readout of capture_words words from the start of the capture.
[[nodiscard]] int32_t start_readout(const BoardRecord& record);
// Mode 0 re-arms the trigger control once the readout runs.
[[nodiscard]] int32_t rearm_immediate(const BoardRecord& record);

// Reads 2s bytes through the window: 16384-byte blocks from 0x10000000 on
// (the last one shorter when 2s is not a multiple), every 4 bytes b0 b1 b2
// b3 giving the words b2b3 then b0b1. Stops at the first failing read.
[[nodiscard]] int32_t read_window_chunk(std::span<uint8_t> raw);

// Chunks through the bulk endpoint, the reads of up to 4 chunks in flight.
class BulkEndpointChunks : public ChunkSource {
public:
    int32_t fetch(std::span<uint8_t> raw) override;
    uint32_t fetch_depth() const override { return BulkReadRing::kDepth; }
    int32_t start_fetch(size_t bytes) override { return ring_.start(bytes); }
    int32_t finish_fetch(std::span<const uint8_t>& chunk) override { return ring_.finish(chunk); }
    void cancel_fetches() override { ring_.cancel(); }

private:
    BulkReadRing ring_;
};

// Memory readback: bulk reads after the readout start.
class BulkChunks final : public BulkEndpointChunks {
public:
    int32_t begin_readout(BoardRecord& record, uint64_t t0_ms, uint32_t timeout_ms) override;
};

// File readback: the firmware type read at completion picks the window
// (one block read at a time) or the bulk endpoint for every cycle of the
// capture.
class FileReadbackChunks final : public BulkEndpointChunks {
public:
    explicit FileReadbackChunks(int32_t& through_window) : through_window_(through_window) {}
    int32_t begin_readout(BoardRecord& record, uint64_t t0_ms, uint32_t timeout_ms) override;
    int32_t fetch(std::span<uint8_t> raw) override;
    uint32_t fetch_depth() const override { return through_window_ ? 0 : BulkEndpointChunks::fetch_depth(); }

private:
    int32_t& through_window_;
};

}  // namespace kavrel::brdctl
