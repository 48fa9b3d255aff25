// One readback call of an armed capture: the cycle's chunks fetched, unpacked,
// trimmed and delivered to the caller's buffer, the capture files and the
// preview, with the cycle bookkeeping. Where the chunks come from (bulk
// endpoint, register window) is the caller's ChunkSource.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "brdctl/adc/adc_state.h"
#include "brdctl/adc/post_processing.h"
#include "brdctl/core/context.h"

namespace kavrel::brdctl {

inline constexpr int32_t kMaxReadbackPattern = 100;

class ChunkSource {
public:
    virtual ~ChunkSource() = default;
    // First cycle only: waits for the capture to complete (t0 is the call's
    // start on the process clock) and starts the DDR readout.
    virtual int32_t begin_readout(BoardRecord& record, uint64_t t0_ms, uint32_t timeout_ms) = 0;
    // Every call, after begin_readout on the first: whatever the source
    // does once per cycle.
    virtual int32_t begin_cycle(bool /*last_cycle*/) { return 0; }
    // Where the chunks land: the first staging area, unless the source
    // takes its chunks from there. At least 2 x kMaxChunkWords bytes.
    virtual uint8_t* chunk_storage(Context& ctx) { return ctx.raw_chunk(); }
    // Fills raw with the next chunk's bytes (raw.size() is twice its words).
    virtual int32_t fetch(std::span<uint8_t> raw) = 0;

    // A source whose transfers run without the CPU (the link's DMA) keeps
    // the link busy: up to fetch_depth() chunks' transfers are in flight
    // while the readback waits, one fewer while it delivers and writes a
    // chunk. start_fetch begins the next chunk's transfer of `bytes`;
    // finish_fetch waits for the oldest and gives its bytes, which stay in
    // place until the next start_fetch; cancel_fetches takes back every
    // transfer in flight (nothing outlives a call). The readback copies the
    // call's last chunk into chunk_storage, where it is without overlap.
    virtual uint32_t fetch_depth() const { return 0; }  // 0: fetch in turn
    virtual int32_t start_fetch(size_t /*bytes*/) { return 0; }
    virtual int32_t finish_fetch(std::span<const uint8_t>& /*chunk*/) { return 0; }
    virtual void cancel_fetches() {}
};

struct ReadbackRequest {
    std::span<const int32_t> pattern;  // the readback pattern
    PostProcessing post;
    uint32_t timeout_ms = 0;
    const char* capture_path = nullptr;  // set: the capture files are written
    uint16_t* buffer = nullptr;          // memory delivery, channel c at c * channel_stride
    int32_t channel_stride = 0;
    int32_t* preview = nullptr;          // file readback: the thinned-out samples
    bool print_samples = false;          // each 16-bit sample filed is also printed
};

struct ReadbackOutputs {
    int32_t* kept_samples = nullptr;
    uint32_t* delivered_total = nullptr;
    int32_t* legacy_state = nullptr;       // written on a file-open failure only
    int32_t* open_failure_zero = nullptr;  // written on a file-open failure only
    int32_t* more_cycles = nullptr;
};

// KAVREL_BEYOND_LIMITS when the call's arguments or the session exceed what
// the readback can hold (see brdctl.h); nothing is changed then.
[[nodiscard]] int32_t check_readback(const BoardRecord& record, const ReadbackRequest& request, const ReadbackOutputs& outputs);

// Runs one call; the arguments have passed check_readback.
[[nodiscard]] int32_t run_readback(Context& ctx, BoardRecord& record, const ReadbackRequest& request,
                     const ReadbackOutputs& outputs, ChunkSource& source);

// At most kMaxReadbackPattern entries, each a channel 0..kChannelSlots.
bool readback_pattern_fits(std::span<const int32_t> pattern);

// True when samples are delivered as 32-bit values (two 16-bit entries).
inline bool wide_samples(const BoardRecord& record) { return record.numberofbits > 16; }

}  // namespace kavrel::brdctl
