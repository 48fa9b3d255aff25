/*
 * Escapes bytes bound for the SPI bridge and undoes it on the way back, so that data equal to the
 * idle fill or the escape mark can be told from them.
 */
#include "brdctl/clock/spi_bridge_escape.h"

namespace kavrel::brdctl {

namespace {
constexpr uint8_t kEscapeFlip = 0x20;
}  // namespace

std::optional<size_t> escape_for_bridge(std::span<const uint8_t> bytes, std::span<uint8_t> out) {
    size_t at = 0;
    for (uint8_t b : bytes) {
        const bool escape = b == kBridgeIdle || b == kBridgeEscape;
        // Tested before each byte, so an escape pair is never split; bytes already stored stay in
        // out on failure.
        if (out.size() - at < (escape ? 2u : 1u)) return std::nullopt;
        if (escape) {
            out[at++] = kBridgeEscape;
            out[at++] = static_cast<uint8_t>(b ^ kEscapeFlip);
        } else {
            out[at++] = b;
        }
    }
    return at;
}

size_t unescape_from_bridge(std::span<const uint8_t> in, std::span<uint8_t> out) {
    size_t at = 0;
    bool escaped = false;
    for (size_t i = 0; i < in.size() && at < out.size(); ++i) {
        const uint8_t b = in[i];
        // Tested first, so the byte after an escape is data whatever its value: 4A 4D 6A 11 yields
        // 4A 11.
        if (escaped) {
            escaped = false;
            out[at++] = static_cast<uint8_t>(b ^ kEscapeFlip);
        } else if (b == kBridgeEscape) {
            escaped = true;
        } else if (b != kBridgeIdle) {
            out[at++] = b;
        }
    }
    return at;
}

}  // namespace kavrel::brdctl
