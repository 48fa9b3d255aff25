// The earlier board's port A in its two modes: synchronous bit-bang for
// the bit-bang exchange, and the serial engine (MPSSE) for the block reads.
// The SPI-bridge exchange through the serial engine: the request clocked out
// with the select line low, one clock pulse, a fixed 64768 bytes clocked in,
// seven more pulses.
#pragma once

#include <cstddef>
#include <cstdint>

#include "brdctl/core/context.h"
#include "brdctl/spibridge/transaction.h"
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

// Both modes drive bit 2 as the only input.
inline constexpr UCHAR kSpiPortDirections = 0xFB;

// Standard initialisation, latency 2 ms, mode 0, synchronous bit-bang and
// 8000000 baud. The first failing call's status.
int32_t restore_bitbang(FT_HANDLE handle);

// Standard initialisation, the serial engine, all pins high, the master
// clock without its divide-by-5 at divisor 0, loop-back off, with the
// pauses the engine needs after each. KAVREL_SHORT_WRITE or the failing
// call's status.
int32_t set_up_mpsse(FT_HANDLE handle);

}  // namespace kavrel::brdctl
