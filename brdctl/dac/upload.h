// The uploads of a pattern: one call's array request and the count of a
// sent chunk (both builds), and revision D's chunk transfer to the board,
// through the pattern register window when the firmware information reads
// exactly 3 or 7, otherwise in one bulk transfer.
#pragma once

#include <cstdint>
#include <span>

#include "brdctl/core/context.h"
#include "brdctl/core/process_clock.h"
#include "brdctl/dac/dac_state.h"
#include "kavrel/brdctl.h"

namespace kavrel::brdctl {

struct ArrayUpload {
    const uint8_t* data;
    int32_t time_limit_ms;
    int32_t* position;  // optional
    uint32_t samples;
    int32_t* done;
};

// Counts a chunk that went out and reports the position; true, with the
// upload marked done, when it was the plan's last.
inline bool count_sent_chunk(BoardRecord& r, size_t bytes, const ArrayUpload& q) {
    dac_state().dac_upload_position += bytes;
    if (q.position) *q.position = static_cast<int32_t>(dac_state().dac_upload_position);
    if (r.dac_chunk_index++ != r.dac_chunk_count) return false;
    r.dac_stream_active = 0;
    *q.done = 1;
    return true;
}

// A call hands back once its time limit has passed since start_ms.
inline bool past_time_limit(uint64_t start_ms, const ArrayUpload& q) {
    return static_cast<int64_t>(process_clock_ms() - start_ms) > int64_t{q.time_limit_ms};
}

// Write_to_DAC: start(ctx, samples), then upload(ctx, request) with a
// 10-second limit per call until *done or a call fails; the last status.
template <class Start, class Upload>
[[nodiscard]] int32_t start_and_upload(Context& ctx, uint32_t samples, const uint8_t* data, Start start, Upload upload) {
    constexpr int32_t kTimeLimitMs = 10000;
    if (!ctx.current()) return KAVREL_NO_BOARD;
    if (const int32_t s = start(ctx, samples); s != KAVREL_OK) return s;
    int32_t done = 0;
    int32_t status = KAVREL_OK;
    do {
        status = upload(ctx, ArrayUpload{data, kTimeLimitMs, nullptr, samples, &done});
    } while (status == KAVREL_OK && done != 1);
    return status;
}

// Sends the chunk by the path the firmware information chooses: 0; 1 when
// a window segment failed; or the bulk transfer's status. At most
// kUploadChunkBytes bytes.
[[nodiscard]] int32_t send_chunk(DacState& dac, std::span<const uint8_t> chunk, uint32_t information);

}  // namespace kavrel::brdctl
