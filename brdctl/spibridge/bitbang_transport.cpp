#include "brdctl/spibridge/bitbang_transport.h"

#include <algorithm>
#include <tuple>

#include "brdctl/core/bitbang_frame.h"
#include "brdctl/core/ftdi_port.h"
#include "brdctl/spibridge/spibridge_state.h"
#include "kavrel/brdctl.h"

namespace kavrel::brdctl {

static_assert(kSpiStageBytes == kMaxFrameDataBytes, "the stage holds exactly one frame's bytes");

namespace {

// Samples left from an earlier exchange would shift the answer.
[[nodiscard]] int32_t discard_queued(Context& ctx, FT_HANDLE handle) {
    DWORD waiting = 0;
    if (const FT_STATUS s = FT_GetQueueStatus(handle, &waiting); s != FT_OK) return static_cast<int32_t>(s);
    while (waiting > 0) {
        const DWORD chunk = std::min<DWORD>(waiting, kBitbangBufferSize);
        DWORD got = 0;
        if (const FT_STATUS s = FT_Read(handle, ctx.bitbang, chunk, &got); s != FT_OK) return static_cast<int32_t>(s);
        if (got == 0) break;
        waiting -= std::min(got, waiting);
    }
    return KAVREL_OK;
}

// How long the clean-up after a failed exchange waits for its samples.
constexpr uint32_t kResyncTimeoutMs = 100;

// After a failed exchange the bridge may still hold the rest of an answer
// (its byte stream runs on across frames) and the queue stale samples: both
// would shift the next answer. A frame of filler bytes, as long as the
// answer expected, clocks the rest out; whatever comes back is dropped.
void resynchronise(Context& ctx, FT_HANDLE handle, std::span<uint8_t> stage, size_t answer_bytes) {
    if (discard_queued(ctx, handle) != KAVREL_OK) return;
    const std::span<uint8_t> filler = stage.first(std::min(answer_bytes, stage.size()));
    std::fill(filler.begin(), filler.end(), uint8_t{0});
    std::ignore = bitbang_exchange(ctx, handle, filler, kResyncTimeoutMs, filler);
    std::ignore = FT_Purge(handle, FT_PURGE_RX);
}

}  // namespace

bool spi_command_fits(size_t send_count, size_t receive_count) {
    return send_count <= kSpiStageBytes && receive_count <= kSpiStageBytes - send_count;
}

int32_t BitbangSpiTransport::exchange(std::span<const uint8_t> request, size_t receive_bytes,
                                      std::span<uint8_t>& received) {
    if (!fits(request.size(), receive_bytes)) return KAVREL_BEYOND_LIMITS;
    const std::span<uint8_t> stage{spibridge_state().stage, request.size() + receive_bytes};
    const auto answer = std::copy(request.begin(), request.end(), stage.begin());
    std::fill(answer, stage.end(), uint8_t{0});
    if (const int32_t r = discard_queued(ctx_, handle_); r != KAVREL_OK) return r;
    if (const int32_t r = bitbang_exchange(ctx_, handle_, stage, kSpiCommandTimeoutMs, stage); r != KAVREL_OK) {
        resynchronise(ctx_, handle_, {spibridge_state().stage, kSpiStageBytes}, stage.size());
        return r;
    }
    received = stage.last(receive_bytes);
    return KAVREL_OK;
}

}  // namespace kavrel::brdctl
