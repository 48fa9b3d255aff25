// The uploads of the earlier board: the board has no path for pattern data,
// so every chunk only goes into the two staging areas (where the readbacks
// find it), read from the pattern file or the caller's array and never
// beyond either.
#include "brdctl/dac/upload.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "brdctl/core/board_profile.h"
#include "brdctl/core/exports.h"
#include "brdctl/core/process_clock.h"
#include "brdctl/dac/dac_state.h"
#include "brdctl/dac/playback_start_early.h"
#include "brdctl/dac/upload_chunks.h"
#include "common/file_handle.h"

namespace kavrel::brdctl {

namespace {

// The array upload's chunks of the revision-D board's staged upload.
constexpr uint32_t kArrayChunkWords = 63448;
constexpr auto kLastChunkPause = std::chrono::milliseconds(1);

static_assert(2 * size_t{kArrayChunkWords} <= kUploadChunkBytes, "a chunk fits the transfer buffer");
static_assert(kUploadChunkWords <= kStagingAreaBytes, "a chunk's half fits a staging area");

uint32_t chunk_words(const BoardRecord& r, uint32_t full_chunk) {
    return r.dac_chunk_index == r.dac_chunk_count ? r.dac_last_chunk_words : full_chunk;
}

// Transceiver mode: the chunk's first half into the first area, its second
// half into the second; otherwise its even bytes and its odd bytes.
void stage_file_chunk(Context& ctx, const BoardRecord& r, std::span<const uint8_t> chunk) {
    if (r.dac_transceivermode == 0) {
        stage_even_odd(ctx.staging, chunk);
        return;
    }
    const size_t half = chunk.size() / 2;
    std::memcpy(ctx.staging[0], chunk.data(), half);
    std::memcpy(ctx.staging[1], chunk.data() + half, half);
}

[[nodiscard]] int32_t write_from_file(Context& ctx, const char* path, int32_t& done) {
    BoardRecord* r = ctx.current();
    if (!r) return KAVREL_NO_BOARD;
    if (r->session_mode != kDacSessionMode) return KAVREL_NO_DAC_SESSION;
    // A plan only the revision-D board makes would not fit the buffer.
    const uint32_t n = chunk_words(*r, board_profile().upload_chunk_words);
    if (n > kUploadChunkWords) return KAVREL_BEYOND_LIMITS;
    const FileHandle file = open_input_file(path);
    if (!file) return KAVREL_FILE_ERROR;

    const std::span<uint8_t> chunk(dac_state().transfer, 2 * size_t{n});
    const int64_t got = read_file_chunk(file.get(), dac_state().dac_upload_position, chunk);
    if (got < 0) return KAVREL_FILE_ERROR;
    dac_state().dac_upload_position += static_cast<uint64_t>(got);
    stage_file_chunk(ctx, *r, chunk);
    if (r->dac_chunk_index >= r->dac_chunk_count) {
        done = 1;
        std::this_thread::sleep_for(kLastChunkPause);
    }
    ++r->dac_chunk_index;
    return KAVREL_OK;
}

[[nodiscard]] int32_t write_from_array(Context& ctx, const ArrayUpload& q) {
    BoardRecord* r = ctx.current();
    if (!r) return KAVREL_NO_BOARD;
    if (r->session_mode != kDacSessionMode) return KAVREL_NO_DAC_SESSION;
    if (r->dac_stream_active != 1) {
        if (const int32_t s = start_playback_plan(ctx, q.samples); s != KAVREL_OK) return s;
    }
    const uint64_t t0 = process_clock_ms();
    while (r->dac_chunk_index <= r->dac_chunk_count) {
        // Never more than the transfer buffer takes.
        const uint32_t n = std::min(chunk_words(*r, kArrayChunkWords), kArrayChunkWords);
        const std::span<uint8_t> chunk(dac_state().transfer, 2 * size_t{n});
        // The caller's pattern holds the start's size before rounding.
        copy_array_chunk(q.data, 2 * dac_state().source_words, dac_state().dac_upload_position, chunk);
        stage_even_odd(ctx.staging, chunk);
        count_sent_chunk(*r, chunk.size(), q);
        if (past_time_limit(t0, q)) return KAVREL_OK;
    }
    return KAVREL_OK;
}

}  // namespace

}  // namespace kavrel::brdctl

using namespace kavrel::brdctl;

extern "C" {

int32_t KAVREL72BrdCtrl_Write_DDR_from_File(const char* path, int32_t, int32_t, int32_t* done) {
    if (!path || !done) return KAVREL_BEYOND_LIMITS;
    return guarded([&] { return write_from_file(context(), path, *done); });
}

// The start argument goes to the start function's ignored argument.
int32_t KAVREL72BrdCtrl_Write_DDR_from_Array(const uint8_t* data, int32_t, int32_t time_limit, int32_t* position,
                                             uint32_t samples, int32_t* done) {
    if (!data || !done) return KAVREL_BEYOND_LIMITS;
    return guarded([&] { return write_from_array(context(), {data, time_limit, position, samples, done}); });
}

int32_t KAVREL72BrdCtrl_Write_to_DAC(uint32_t samples, const uint8_t* data) {
    if (!data) return KAVREL_BEYOND_LIMITS;
    return guarded([&] { return start_and_upload(context(), samples, data, start_playback_plan, write_from_array); });
}

}  // extern "C"
