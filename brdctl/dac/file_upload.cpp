// Pattern upload from a converted pattern file, one chunk per call; after
// the last chunk the playback starts.
#include <sys/stat.h>

#include <cstdio>

#include "brdctl/core/exports.h"
#include "brdctl/core/file_handle.h"
#include "brdctl/dac/chunk_sender.h"
#include "brdctl/dac/chunk_sources.h"
#include "brdctl/dac/dac_state.h"
#include "brdctl/dac/playback_control.h"
#include "brdctl/dac/playback_start.h"

namespace kavrel::brdctl {

namespace {

bool holds_bytes(std::FILE* file, uint64_t bytes) {
    struct stat info {};
    return fstat(fileno(file), &info) == 0 && static_cast<uint64_t>(info.st_size) >= bytes;
}

int32_t write_from_file(Context& ctx, const char* path, int32_t& done) {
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

}  // namespace

}  // namespace kavrel::brdctl

using namespace kavrel::brdctl;

extern "C" int32_t KAVREL72BrdCtrl_Write_DDR_from_File(const char* path, int32_t, int32_t, int32_t* done) {
    if (!path || !done) return KAVREL_BEYOND_LIMITS;
    return guarded([&] { return write_from_file(context(), path, *done); });
}
