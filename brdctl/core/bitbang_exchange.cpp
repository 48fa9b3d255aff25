#include "brdctl/core/bitbang_exchange.h"

#include "brdctl/core/bitbang_frame.h"
#include "brdctl/core/timed_read.h"
#include "kavrel/brdctl.h"

namespace kavrel::brdctl {

int32_t bitbang_exchange(Context& ctx, FT_HANDLE handle, std::span<const uint8_t> tx, uint32_t timeout_ms,
                         std::span<uint8_t> rx) {
    if (tx.size() > kMaxFrameDataBytes || rx.size() != tx.size()) return KAVREL_BEYOND_LIMITS;
    const std::span<uint8_t> frame{ctx.bitbang, frame_length(tx.size())};
    encode_frame(tx, ctx.side_channel_select, frame);

    DWORD written = 0;
    const FT_STATUS s = FT_Write(handle, frame.data(), static_cast<DWORD>(frame.size()), &written);
    // The count is checked before the status.
    if (written != frame.size()) return KAVREL_SHORT_WRITE;
    if (s != FT_OK) return static_cast<int32_t>(s);

    if (const int32_t r = read_exactly(handle, frame, timeout_ms); r != KAVREL_OK) return r;
    decode_frame(frame, rx);
    return KAVREL_OK;
}

}  // namespace kavrel::brdctl
