// One Avalon transaction through the FPGA's SPI bridge: the request through
// the three layers, one exchange on a transport (synchronous bit-bang, or
// the earlier board's serial engine, each answering for its own limits), and
// the answer back through them. Encoding comes first and on its own, so callers can refuse
// a request that their transport cannot carry before touching the port.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "brdctl/spibridge/protocol.h"
#include "brdctl/spibridge/spibridge_state.h"

namespace kavrel::brdctl {

class SpiBridgeTransport {
public:
    virtual ~SpiBridgeTransport() = default;

    // Whether one exchange of request_bytes sent, then receive_bytes
    // clocked in, fits this transport.
    virtual bool fits(size_t request_bytes, size_t receive_bytes) const = 0;

    // Sends the request and clocks receive_bytes more; on KAVREL_OK,
    // `received` views the receive_bytes bytes that came back meanwhile (in
    // the transport's storage, free to be changed until its next exchange).
    virtual int32_t exchange(std::span<const uint8_t> request, size_t receive_bytes,
                             std::span<uint8_t>& received) = 0;
};

struct EncodedRequest {
    AvalonTransaction transaction;
    std::span<const uint8_t> wire;  // the bytes to send, in SpiBridgeState::wire
    size_t receive_bytes;           // clocked in after them: 4r + 10 for an answer of r bytes
    size_t search_window;           // where the start of the answer must lie: 2r + 5
};

// Encodes the transaction; data holds a write's count bytes and is empty
// for a read. KAVREL_OK, or KAVREL_BEYOND_LIMITS for data of another size.
int32_t encode_spi_request(SpiBridgeState& state, const AvalonTransaction& t, std::span<const uint8_t> data,
                           EncodedRequest& out);

// Runs an encoded request. A read stores its count bytes into read_data
// (which holds at least that many; zeros when the answer held no start of
// packet); a write's answer is not examined. KAVREL_OK,
// KAVREL_NO_START_OF_PACKET, KAVREL_BEYOND_LIMITS (nothing sent) when the
// transport cannot carry it, or the exchange's failure.
int32_t run_spi_request(SpiBridgeTransport& transport, const EncodedRequest& request, std::span<uint8_t> read_data);

}  // namespace kavrel::brdctl
