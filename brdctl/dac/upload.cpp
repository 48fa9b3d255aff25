// The revision-D uploads: from a pattern file and from the caller's array,
// chunk by chunk to the board.
#include "brdctl/dac/upload.h"

#include <sys/stat.h>

#include <cstdio>

#include "brdctl/core/datapath_registers.h"
#include "brdctl/core/exports.h"
#include "brdctl/core/registers.h"
#include "brdctl/dac/dac_state.h"
#include "brdctl/dac/playback_control.h"
#include "brdctl/dac/playback_registers.h"
#include "brdctl/dac/playback_start.h"
#include "brdctl/dac/upload_chunks.h"
#include "common/file_handle.h"
#include "kavrel/brdctl.h"
#include "kavrel/hostlink.h"

namespace kavrel::brdctl {

namespace {

[[nodiscard]] int32_t write_from_array(Context& ctx, const ArrayUpload& q) {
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
        // The staged readback entry point reads staged bytes.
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

bool holds_bytes(std::FILE* file, uint64_t bytes) {
    struct stat info {};
    return fstat(fileno(file), &info) == 0 && static_cast<uint64_t>(info.st_size) >= bytes;
}

[[nodiscard]] int32_t write_from_file(Context& ctx, const char* path, int32_t& done) {
    BoardRecord* r = ctx.current();
    if (!r) return KAVREL_NO_BOARD;
    if (r->session_mode != kDacSessionMode) return KAVREL_NO_DAC_SESSION;
    if (const int32_t s = check_upload_order(*r, dac_state()); s != 0) return s;
    const FileHandle file = open_input_file(path);
    if (!file) return KAVREL_FILE_ERROR;
    // What playback plays must come from the file, not from padding.
    if (!holds_bytes(file.get(), 2 * dac_state().play_words)) return KAVREL_PATTERN_TOO_SHORT;

    const std::span<uint8_t> chunk(dac_state().transfer, 2 * size_t{current_chunk_words(*r)});
    const int64_t got = read_file_chunk(file.get(), dac_state().dac_upload_position, chunk);
    if (got < 0) return KAVREL_FILE_ERROR;
    dac_state().dac_upload_position += static_cast<uint64_t>(got);
    if (const int32_t s = send_chunk(dac_state(), chunk); s != 0) {
        r->dac_stream_active = 0;
        done = 0;
        return s;
    }
    // Counted as soon as it is sent, so a failing playback start cannot make
    // a later call send it again.
    const bool last = r->dac_chunk_index++ == r->dac_chunk_count;
    if (!last) return KAVREL_OK;
    done = 1;
    return start_playback(*r);
}

constexpr uint32_t kWindowTypeA = 3, kWindowTypeB = 7;
constexpr int32_t kWindowSegmentFailed = HOSTLINK_FAILED;

}  // namespace

int32_t send_chunk(DacState& dac, std::span<const uint8_t> chunk) {
    uint32_t information = 0;
    if (const int32_t s = read_firmware_information(information); s != 0) return s;
    if (chunk.empty()) return KAVREL_OK;
    if (information != kWindowTypeA && information != kWindowTypeB)
        return Write_To_FPGA(static_cast<uint32_t>(chunk.size()), chunk.data());
    reverse_word_bytes(chunk, dac.swapped);
    // Whole segments only: every planned chunk is a whole number of them.
    for (size_t j = 0; (j + 1) * kPatternWindowSegment <= chunk.size(); ++j) {
        const std::span<const uint8_t> segment(dac.swapped + j * kPatternWindowSegment, kPatternWindowSegment);
        if (write_block(kPatternWindow + static_cast<uint32_t>(j * kPatternWindowSegment), segment) != 0)
            return kWindowSegmentFailed;
    }
    return KAVREL_OK;
}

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

extern "C" int32_t KAVREL72BrdCtrl_Write_DDR_from_File(const char* path, int32_t, int32_t, int32_t* done) {
    if (!path || !done) return KAVREL_BEYOND_LIMITS;
    return guarded([&] { return write_from_file(context(), path, *done); });
}
