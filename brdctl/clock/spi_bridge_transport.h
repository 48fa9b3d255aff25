// What carries one SPI-bridge exchange to the FTDI port: synchronous
// bit-bang here; the earlier board adds its serial engine. Each transport
// has its own limits, so each answers for them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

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

}  // namespace kavrel::brdctl
