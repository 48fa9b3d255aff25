// Pattern upload from caller memory: the chunks of the start's plan, staged
// and sent like the file upload's, within a time limit per call; and the
// one-call form that starts, uploads and plays a pattern.
#include "brdctl/core/exports.h"
#include "brdctl/dac/array_upload.h"
#include "brdctl/dac/chunk_sender.h"
#include "brdctl/dac/chunk_sources.h"
#include "brdctl/dac/dac_state.h"
#include "brdctl/dac/playback_control.h"
#include "brdctl/dac/playback_start.h"
#include "brdctl/dac/staging.h"

namespace kavrel::brdctl {

namespace {

int32_t write_from_array(Context& ctx, const ArrayUpload& q) {
    BoardRecord* r = ctx.current();
    if (!r) return KAVREL_NO_BOARD;
    if (r->session_mode != kDacSessionMode) return KAVREL_NO_DAC_SESSION;
    if (r->dac_stream_active != 1) {
        if (const int32_t s = start_ddr_to_dac(ctx, q.samples); s != 0) return s;
    }
    if (const int32_t s = check_upload_order(*r, dac_state()); s != 0) return s;
    const uint64_t t0 = process_clock_ms();
    while (r->dac_chunk_index <= r->dac_chunk_count) {
        const std::span<uint8_t> chunk(dac_state().transfer, 2 * size_t{current_chunk_words(*r)});
        // The caller's pattern holds the start's size before rounding.
        copy_array_chunk(q.data, 2 * dac_state().source_words, dac_state().dac_upload_position, chunk);
        // The earlier readback entry point reads staged bytes.
        stage_even_odd(ctx.staging, chunk);
        if (const int32_t s = send_chunk(dac_state(), chunk); s != 0) {
            r->dac_stream_active = 0;
            *q.done = 0;
            return s;
        }
        if (count_sent_chunk(*r, chunk.size(), q)) return start_playback(*r);
        if (past_time_limit(t0, q)) return KAVREL_OK;
    }
    return KAVREL_OK;
}

}  // namespace

}  // namespace kavrel::brdctl

using namespace kavrel::brdctl;

extern "C" {

// The start argument goes to the start function's ignored argument.
int32_t KAVREL72BrdCtrl_Write_DDR_from_Array(const uint8_t* data, int32_t, int32_t time_limit,
                                             int32_t* position, uint32_t samples, int32_t* done) {
    if (!data || !done) return KAVREL_BEYOND_LIMITS;
    return guarded([&] { return write_from_array(context(), {data, time_limit, position, samples, done}); });
}

int32_t KAVREL72BrdCtrl_Write_to_DAC(uint32_t samples, const uint8_t* data) {
    if (!data) return KAVREL_BEYOND_LIMITS;
    return guarded([&] { return start_and_upload(context(), samples, data, start_ddr_to_dac, write_from_array); });
}

}  // extern "C"
