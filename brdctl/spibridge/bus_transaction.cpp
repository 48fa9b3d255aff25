/*
 * Encodes the transaction into the library-wide SPI-bridge buffers, then runs it over a transport
 * built for this one call. The encoded request only views those buffers, so it must be run before
 * another encode overwrites them.
 */
#include "brdctl/spibridge/bus_transaction.h"

#include "brdctl/spibridge/bitbang_transport.h"
#include "brdctl/spibridge/byte_access.h"
#include "brdctl/spibridge/spibridge_state.h"
#include "brdctl/spibridge/transaction.h"
#include "brdctl/spibridge/mpsse_transport.h"
#include "kavrel/brdctl.h"

namespace kavrel::brdctl {

namespace {

// Takes an rvalue so that a temporary can be passed; it lives until the full expression ends,
// which outlasts both the exchange and the decoding.
int32_t run(SpiBridgeTransport&& transport, const EncodedRequest& request, std::span<uint8_t> read_data) {
    return run_spi_request(transport, request, read_data);
}

}  // namespace

int32_t bus_transaction(Context& ctx, const BoardRecord& board, const AvalonTransaction& t,
                        std::span<const uint8_t> write_data, std::span<uint8_t> read_data) {
    EncodedRequest request{};
    if (const int32_t s = encode_spi_request(spibridge_state(), t, write_data, request); s != KAVREL_OK) return s;
    const FT_HANDLE port = board.ftdi_handle[kSpiBridgePort];
    const int32_t result = ctx.spi_transport_mode == kMpsseTransportMode
                               ? run(MpsseSpiTransport(ctx, port), request, read_data)
                               : run(BitbangSpiTransport(ctx, port), request, read_data);
    return static_cast<uint8_t>(result);
}

}  // namespace kavrel::brdctl
