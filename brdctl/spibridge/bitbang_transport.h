// The SPI-bridge exchange over synchronous bit-bang: the bit-bang framing
// and timed read of the side channel, on a port of the caller's choice,
// with the bytes sent followed by zero bytes to clock the answer in.
#pragma once

#include <cstddef>
#include <cstdint>

#include "brdctl/spibridge/spibridge_state.h"
#include "brdctl/spibridge/transaction.h"
#include "brdctl/core/context.h"
#include "kavrel/ftdi_d2xx.h"

namespace kavrel::brdctl {

inline constexpr uint32_t kSpiCommandTimeoutMs = 10000;

// Whether the bytes sent and the zero bytes after them fit one frame.
bool spi_command_fits(size_t send_count, size_t receive_count);

class BitbangSpiTransport final : public SpiBridgeTransport {
public:
    BitbangSpiTransport(Context& ctx, FT_HANDLE handle) : ctx_(ctx), handle_(handle) {}

    bool fits(size_t request_bytes, size_t receive_bytes) const override {
        return spi_command_fits(request_bytes, receive_bytes);
    }
    // The request, then receive_bytes zero bytes, on the library-wide select
    // line, after discarding whatever the port had queued; both go through
    // spibridge_state().stage, where `received` views the answer.
    // KAVREL_BEYOND_LIMITS (nothing sent) when they do not fit one frame.
    int32_t exchange(std::span<const uint8_t> request, size_t receive_bytes,
                     std::span<uint8_t>& received) override;

private:
    Context& ctx_;
    FT_HANDLE handle_;
};

}  // namespace kavrel::brdctl
