// The staged upload entry point: a pattern file's words go into the two
// staging areas (where the staged readback entry point finds them), traced
// byte by byte to the diagnostic log; nothing is sent to the board.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "brdctl/core/diagnostic_log.h"
#include "brdctl/core/exports.h"
#include "brdctl/dac/dac_state.h"
#include "brdctl/dac/upload_chunks.h"
#include "common/file_handle.h"

namespace kavrel::brdctl {

namespace {

// The areas hold one byte of each staged word.
constexpr uint32_t kMaxStagedWords = kStagingAreaBytes;

[[nodiscard]] int32_t write_ddr_data(Context& ctx, const char* path, int32_t words, int32_t iteration, int32_t total) {
    BoardRecord* r = ctx.current();
    if (!r) return KAVREL_NO_BOARD;
    DiagnosticLog log;
    log.write("\nWrite DDR Data Started!");
    log.write("\nCurrent Iteration = %d", iteration);
    log.write("\nTotal Count = %d", total);
    const FileHandle file = open_input_file(path);
    if (!file) {
        log.write("\nFile Open Error.");
        return KAVREL_FILE_ERROR;
    }
    DacState& dac = dac_state();
    if (iteration == 1) dac.dac_upload_position = 0;
    // Read through the transfer buffer a piece at a time; what the file does
    // not hold is staged as zeros.
    log.write("\nData to be sent...");
    uint64_t remaining = 2 * uint64_t(words);
    size_t pair = 0;
    bool readable = fseeko(file.get(), static_cast<off_t>(dac.dac_upload_position), SEEK_SET) == 0;
    while (remaining > 0) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(remaining, kUploadChunkBytes));
        const size_t got = readable ? std::fread(dac.transfer, 1, n, file.get()) : 0;
        readable = readable && got == n;
        std::memset(dac.transfer + got, 0, n - got);
        dac.dac_upload_position += got;
        stage_even_odd(ctx.staging, {dac.transfer, n}, pair);
        for (size_t i = 0; i < n / 2; ++i, ++pair) {
            log.write("\nData1[%d] = %d", static_cast<int>(pair), ctx.staging[0][pair]);
            log.write("\nData2[%d] = %d", static_cast<int>(pair), ctx.staging[1][pair]);
        }
        remaining -= n;
    }
    log.write("\nActual Sending of Data...");
    log.write("\nData Written Count = %d", words);
    ++r->dac_chunk_index;
    return KAVREL_OK;
}

}  // namespace

}  // namespace kavrel::brdctl

using namespace kavrel::brdctl;

// The output `done` is never set, and the session is not checked.
extern "C" int32_t KAVREL72BrdCtrl_Write_DDR_Data(const char* path, int32_t, int32_t words, int32_t*, int32_t iteration,
                                                  int32_t total) {
    if (!path || words < 0 || static_cast<uint32_t>(words) > kMaxStagedWords) return KAVREL_BEYOND_LIMITS;
    return guarded([&] { return write_ddr_data(context(), path, words, iteration, total); });
}
