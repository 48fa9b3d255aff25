// The revision-D uploads: from a pattern file, one chunk per call, and from
// the caller's array, as many chunks per call as its time limit allows, the
// next one on the link while the last completes.
#include "brdctl/dac/upload.h"

#include <sys/stat.h>

#include <cstdio>

#include "brdctl/core/datapath_registers.h"
#include "brdctl/core/exports.h"
#include "brdctl/core/registers.h"
#include "brdctl/dac/chunks_in_flight.h"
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

constexpr uint32_t kWindowTypeA = 3, kWindowTypeB = 7;
constexpr int32_t kWindowSegmentFailed = HOSTLINK_FAILED;

// Only these two whole values take the window; 0x13, say, is bulk.
bool through_window(uint32_t information) { return information == kWindowTypeA || information == kWindowTypeB; }

// The firmware information for the chunk the record's index names: read at
// the upload's first chunk (or whenever `read_again`) and noted for its
// later ones.
[[nodiscard]] int32_t chunk_firmware_information(const BoardRecord& r, bool read_again, uint32_t& information) {
    DacState& dac = dac_state();
    if (r.dac_chunk_index > 1 && !read_again) {
        information = dac.upload_firmware_information;
        return KAVREL_OK;
    }
    if (const int32_t s = read_firmware_information(information); s != 0) return s;
    dac.upload_firmware_information = information;
    return KAVREL_OK;
}

// The upload's chunk failed: the upload is closed.
int32_t close_on_failure(BoardRecord& r, int32_t& done, int32_t status) {
    r.dac_stream_active = 0;
    done = 0;
    return status;
}

// The chunk's bytes from `offset` of the caller's pattern, also staged.
void take_array_chunk(Context& ctx, const ArrayUpload& q, uint64_t offset, std::span<uint8_t> chunk) {
    // The caller's pattern holds the start's size before rounding.
    copy_array_chunk(q.data, 2 * dac_state().source_words, offset, chunk);
    // The staged readback entry point reads staged bytes.
    stage_even_odd(ctx.staging, chunk);
}

// The register window: one chunk at a time, each written before the next.
[[nodiscard]] int32_t array_through_window(Context& ctx, BoardRecord& r, const ArrayUpload& q, uint32_t information,
                                           uint64_t t0) {
    while (r.dac_chunk_index <= r.dac_chunk_count) {
        const std::span<uint8_t> chunk(dac_state().transfer, 2 * size_t{current_chunk_words(r)});
        take_array_chunk(ctx, q, dac_state().dac_upload_position, chunk);
        if (const int32_t s = send_chunk(dac_state(), chunk, information); s != 0)
            return close_on_failure(r, *q.done, s);
        if (count_sent_chunk(r, chunk.size(), q)) return start_playback(r);
        if (past_time_limit(t0, q)) return KAVREL_OK;
    }
    return KAVREL_OK;
}

// The bulk endpoint: the next chunk goes out while the last one completes.
// A chunk counts once its transfer has completed; once the time limit has
// passed no further chunk starts, and the call returns with nothing left in
// flight.
[[nodiscard]] int32_t array_through_bulk(Context& ctx, BoardRecord& r, const ArrayUpload& q, uint64_t t0) {
    ChunksInFlight link;
    uint32_t next = r.dac_chunk_index;
    uint64_t next_offset = dac_state().dac_upload_position;
    bool started = false;
    while (true) {
        while (!link.full() && next <= r.dac_chunk_count && (!started || !past_time_limit(t0, q))) {
            const size_t bytes = 2 * size_t{chunk_words(r, next)};
            const std::span<uint8_t> chunk = link.next_buffer(bytes);
            if (chunk.empty()) return close_on_failure(r, *q.done, HOSTLINK_BULK_WRITE_FAILED);
            take_array_chunk(ctx, q, next_offset, chunk);
            if (const int32_t s = link.begin(bytes); s != 0) return close_on_failure(r, *q.done, s);
            next_offset += bytes;
            ++next;
            started = true;
        }
        if (link.empty()) return KAVREL_OK;
        size_t sent = 0;
        if (const int32_t s = link.wait_oldest(sent); s != 0) return close_on_failure(r, *q.done, s);
        if (count_sent_chunk(r, sent, q)) return start_playback(r);
    }
}

[[nodiscard]] int32_t write_from_array(Context& ctx, const ArrayUpload& q) {
    BoardRecord* r = ctx.current();
    if (!r) return KAVREL_NO_BOARD;
    if (r->session_mode != kDacSessionMode) return KAVREL_NO_DAC_SESSION;
    if (r->dac_stream_active != 1) {
        if (const int32_t s = start_ddr_to_dac(ctx, q.samples); s != 0) return s;
    }
    if (const int32_t s = check_upload_order(*r, dac_state()); s != 0) return s;
    uint32_t information = 0;
    if (const int32_t s = chunk_firmware_information(*r, false, information); s != 0)
        return close_on_failure(*r, *q.done, s);
    const uint64_t t0 = process_clock_ms();
    if (through_window(information)) return array_through_window(ctx, *r, q, information, t0);
    return array_through_bulk(ctx, *r, q, t0);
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
    // One chunk per call, and each call reads the firmware information
    // before its chunk (what the board sees of a file upload).
    uint32_t information = 0;
    if (const int32_t s = chunk_firmware_information(*r, true, information); s != 0)
        return close_on_failure(*r, done, s);
    if (const int32_t s = send_chunk(dac_state(), chunk, information); s != 0) return close_on_failure(*r, done, s);
    // Counted as soon as it is sent, so a failing playback start cannot make
    // a later call send it again.
    const bool last = r->dac_chunk_index++ == r->dac_chunk_count;
    if (!last) return KAVREL_OK;
    done = 1;
    return start_playback(*r);
}

}  // namespace

int32_t send_chunk(DacState& dac, std::span<const uint8_t> chunk, uint32_t information) {
    if (chunk.empty()) return KAVREL_OK;
    if (!through_window(information))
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
