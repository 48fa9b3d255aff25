// The SPI-bridge exchange through the serial engine (MPSSE) of the earlier
// board's port A: the request clocked out with the select line low, one
// clock pulse, a fixed 64768 bytes clocked in, seven more pulses.
#pragma once

#include <cstddef>
#include <cstdint>

#include "brdctl/spibridge/transaction.h"
#include "brdctl/core/context.h"
#include "kavrel/ftdi_d2xx.h"

namespace kavrel::brdctl {

inline constexpr size_t kMpsseMaxRequest = 65536;   // the engine's 16-bit length
inline constexpr size_t kMpsseAnswerBytes = 64768;  // what one exchange clocks in

class MpsseSpiTransport final : public SpiBridgeTransport {
public:
    MpsseSpiTransport(Context& ctx, FT_HANDLE handle) : ctx_(ctx), handle_(handle) {}

    // Any request the engine's length takes, whose answer fits what one
    // exchange clocks in: an answer of r bytes, asking 4r + 10, is at most
    // 2r + 5 bytes on the wire.
    bool fits(size_t request_bytes, size_t receive_bytes) const override {
        return request_bytes >= 1 && request_bytes <= kMpsseMaxRequest && receive_bytes <= 2 * kMpsseAnswerBytes;
    }
    // `received` views the first receive_bytes bytes clocked in, or all of
    // them when fewer came; they stay in the bit-bang buffer.
    int32_t exchange(std::span<const uint8_t> request, size_t receive_bytes,
                     std::span<uint8_t>& received) override;

private:
    Context& ctx_;
    FT_HANDLE handle_;
};

}  // namespace kavrel::brdctl
