/*
 * Runs one transfer through the context's bit-bang buffer, which holds first the pin states to
 * send and then the samples that came back.
 */
#include "brdctl/core/bitbang_exchange.h"

#include "brdctl/core/bitbang_frame.h"
#include "brdctl/core/ftdi_write.h"
#include "brdctl/core/timed_read.h"
#include "kavrel/brdctl.h"

namespace kavrel::brdctl {

int32_t bitbang_exchange(Context& ctx, FT_HANDLE handle, std::span<const uint8_t> tx, uint32_t timeout_ms,
                         std::span<uint8_t> rx) {
    if (tx.size() > kMaxFrameDataBytes || rx.size() != tx.size()) return KAVREL_BEYOND_LIMITS;
    const std::span<uint8_t> frame{ctx.bitbang, frame_length(tx.size())};
    encode_frame(tx, ctx.side_channel_select, frame);

    if (const int32_t s = write_all(handle, frame); s != KAVREL_OK) return s;
    // The samples overwrite the sent frame, one for each byte written.
    if (const int32_t r = read_exactly(handle, frame, timeout_ms); r != KAVREL_OK) return r;
    // rx is first written here, after tx was encoded, so the two may overlap completely and a
    // failed transfer leaves rx unchanged.
    decode_frame(frame, rx);
    return KAVREL_OK;
}

}  // namespace kavrel::brdctl
