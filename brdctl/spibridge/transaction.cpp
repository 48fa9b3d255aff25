/*
 * Carries a transaction to the wire and back: encode_spi_request fills the shared request, packet
 * and wire buffers in turn, and run_spi_request sends the last of them and decodes the answer. The
 * two are joined only by the EncodedRequest, which stays valid until the next encode into the same
 * state.
 */
#include "brdctl/spibridge/spibridge_state.h"
#include "brdctl/spibridge/transaction.h"

#include <algorithm>

#include "brdctl/spibridge/protocol.h"
#include "kavrel/brdctl.h"

namespace kavrel::brdctl {

namespace {
constexpr size_t kReceivePerAnswerByte = 4;
constexpr size_t kReceiveExtra = 10;
constexpr size_t kWindowPerAnswerByte = 2;
constexpr size_t kWindowExtra = 5;
}  // namespace

int32_t encode_spi_request(SpiBridgeState& state, const AvalonTransaction& t, std::span<const uint8_t> data,
                           EncodedRequest& out) {
    // A read's count is the length of its answer, so it brings no data although count is not 0.
    const size_t data_bytes = t.code == kAvalonWrite ? t.count : 0;
    if (data.size() != data_bytes) return KAVREL_BEYOND_LIMITS;
    const auto request = encode_avalon_request(t, data, state.request);
    // Each layer runs only if the one before gave a length, so a single test of wire covers all
    // three.
    const auto packet = request ? encode_packet({state.request, *request}, state.packet) : std::nullopt;
    const auto wire = packet ? escape_for_bridge({state.packet, *packet}, state.wire) : std::nullopt;
    if (!wire) return KAVREL_BEYOND_LIMITS;
    const size_t answer = avalon_response_length(t);
    // A 4-byte answer clocks in 4 * 4 + 10 = 26 bytes, and its packet must start within the first
    // 2 * 4 + 5 = 13 left after idle fill is dropped.
    out = {t, {state.wire, *wire}, kReceivePerAnswerByte * answer + kReceiveExtra,
           kWindowPerAnswerByte * answer + kWindowExtra};
    return KAVREL_OK;
}

int32_t run_spi_request(SpiBridgeTransport& transport, const EncodedRequest& request, std::span<uint8_t> read_data) {
    if (!transport.fits(request.wire.size(), request.receive_bytes)) return KAVREL_BEYOND_LIMITS;
    std::span<uint8_t> received;
    if (const int32_t r = transport.exchange(request.wire, request.receive_bytes, received); r != KAVREL_OK) return r;

    // Idle fill drops out here; an answer of nothing but idle decodes to
    // nothing, so no start of packet is found.
    const size_t decoded = unescape_from_bridge(received, received);
    uint8_t write_response[kAvalonWriteResponseBytes];
    const std::span<uint8_t> response = request.transaction.code == kAvalonRead
                                            ? read_data.first(request.transaction.count)
                                            : std::span<uint8_t>{write_response};
    // Decoding may stop before the response is full; the rest then reads as zeros and not as
    // leftover bytes.
    std::fill(response.begin(), response.end(), uint8_t{0});
    return decode_packet(received.first(decoded), request.search_window, response).status;
}

}  // namespace kavrel::brdctl
