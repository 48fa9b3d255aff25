// The host's decoding of what the SPI bridge answers (input from outside
// the host): the bridge layer, then the answer parser with the answer
// length from the first two bytes; and the bridge layer's round trip.
#include <vector>

#include "brdctl/spibridge/protocol.h"
#include "fuzz_input.h"
#include "kavrel/brdctl.h"

using namespace kavrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t answer = static_cast<size_t>(data[0] << 8 | data[1]);
    const std::vector<uint8_t> raw(data + 2, data + size);

    std::vector<uint8_t> received = raw;
    const size_t decoded = brdctl::unescape_from_bridge(received, received);
    fuzz::check(decoded <= raw.size());
    std::vector<uint8_t> out(answer);
    const auto parsed = brdctl::decode_packet({received.data(), decoded}, 2 * answer + 5, out);
    fuzz::check(parsed.length <= answer);
    fuzz::check(parsed.status == KAVREL_OK || (parsed.status == KAVREL_NO_START_OF_PACKET && parsed.length == 0));

    std::vector<uint8_t> wire(2 * raw.size());
    const auto sent = brdctl::escape_for_bridge(raw, wire);
    fuzz::check(sent.has_value());
    std::vector<uint8_t> back(*sent);
    back.resize(brdctl::unescape_from_bridge({wire.data(), *sent}, back));
    fuzz::check(back == raw);
    return 0;
}
