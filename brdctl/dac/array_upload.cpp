// Pattern upload from caller memory: the chunks of the start's plan, staged
// and sent like the file upload's, within a time limit per call; and the
// one-call form that starts, uploads and plays a pattern.
#include <algorithm>
#include <cstring>

#include "brdctl/core/exports.h"
#include "brdctl/core/process_clock.h"
#include "brdctl/dac/chunk_sender.h"
#include "brdctl/dac/playback_control.h"
#include "brdctl/dac/playback_start.h"
#include "brdctl/dac/staging.h"

namespace kavrel::brdctl {

namespace {

constexpr int32_t kWriteToDacTimeLimitMs = 10000;

struct ArrayUpload {
    const uint8_t* data;
    int32_t time_limit_ms;
    int32_t* position;  // optional
    uint32_t samples;
    int32_t* done;
};

// The chunk's bytes from the caller's pattern, which holds source_words
// words; where the plan goes beyond them, zeros.
void fill_chunk(const DacState& dac, const uint8_t* data, std::span<uint8_t> chunk) {
    const uint64_t pattern_bytes = 2 * dac.source_words;
    const uint64_t from = dac.dac_upload_position;
    const size_t n = from < pattern_bytes ? static_cast<size_t>(std::min<uint64_t>(chunk.size(), pattern_bytes - from)) : 0;
    if (n) std::memcpy(chunk.data(), data + from, n);
    std::memset(chunk.data() + n, 0, chunk.size() - n);
}

int32_t write_from_array(Context& ctx, const ArrayUpload& q) {
    BoardRecord* r = ctx.current();
    if (!r) return KAVREL_NO_BOARD;
    if (r->session_mode != kDacSessionMode) return KAVREL_NO_DAC_SESSION;
    if (r->dac_stream_active != 1) {
        if (const int32_t s = start_ddr_to_dac(ctx, q.samples); s != 0) return s;
    }
    if (const int32_t s = check_upload_order(*r, ctx.dac); s != 0) return s;
    const uint64_t t0 = process_clock_ms();
    while (r->dac_chunk_index <= r->dac_chunk_count) {
        const std::span<uint8_t> chunk(ctx.dac.transfer, 2 * size_t{current_chunk_words(*r)});
        fill_chunk(ctx.dac, q.data, chunk);
        // The earlier readback entry point reads staged bytes.
        stage_even_odd(ctx.adc.staging, chunk);
        if (const int32_t s = send_chunk(ctx.dac, chunk); s != 0) {
            r->dac_stream_active = 0;
            *q.done = 0;
            return s;
        }
        ctx.dac.dac_upload_position += chunk.size();
        if (q.position) *q.position = static_cast<int32_t>(ctx.dac.dac_upload_position);
        if (r->dac_chunk_index++ == r->dac_chunk_count) {
            r->dac_stream_active = 0;
            *q.done = 1;
            return start_playback(*r);
        }
        if (static_cast<int64_t>(process_clock_ms() - t0) > int64_t{q.time_limit_ms}) return KAVREL_OK;
    }
    return KAVREL_OK;
}

int32_t write_to_dac(Context& ctx, uint32_t samples, const uint8_t* data) {
    if (!ctx.current()) return KAVREL_NO_BOARD;
    if (const int32_t s = start_ddr_to_dac(ctx, samples); s != 0) return s;
    int32_t done = 0;
    int32_t status = KAVREL_OK;
    do {
        status = write_from_array(ctx, {data, kWriteToDacTimeLimitMs, nullptr, samples, &done});
    } while (status == KAVREL_OK && done != 1);
    return status;
}

}  // namespace

}  // namespace kavrel::brdctl

using namespace kavrel::brdctl;

extern "C" {

// The start argument goes to the start function's ignored argument.
int32_t KAVREL72BrdCtrl_Write_DDR_from_Array(const uint8_t* data, int32_t, int32_t time_limit,
                                             int32_t* position, uint32_t samples, int32_t* done) {
    if (!data || !done) return KAVREL_BEYOND_LIMITS;
    return guarded(
        [&] { return write_from_array(context(), {data, time_limit, position, samples, done}); });
}

int32_t KAVREL72BrdCtrl_Write_to_DAC(uint32_t samples, const uint8_t* data) {
    if (!data) return KAVREL_BEYOND_LIMITS;
    return guarded([&] { return write_to_dac(context(), samples, data); });
}

}  // extern "C"
