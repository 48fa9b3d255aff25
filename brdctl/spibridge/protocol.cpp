/*
 * Turns a transaction into wire bytes and an answer back into data, one layer per function and
 * with no state kept between calls. A request passes through encode_avalon_request, encode_packet
 * and escape_for_bridge in that order; an answer passes through unescape_from_bridge, then
 * decode_packet. The encoders return nothing when the output is too small, while the decoders stop
 * at a full output and report what they stored.
 */
#include "brdctl/spibridge/protocol.h"

#include <algorithm>

#include "kavrel/brdctl.h"

namespace kavrel::brdctl {

namespace {

constexpr uint8_t kChannel0 = 0x00;
// Both escaping layers flip the same bit of an escaped byte.
constexpr uint8_t kEscapeFlip = 0x20;

bool needs_escape(uint8_t b) { return b >= kStartOfPacket && b <= kPacketEscape; }

// The answer's escapes: the end marker is not one of them.
bool escapes_next(uint8_t b) { return b == kStartOfPacket || b == kChannelMarker || b == kPacketEscape; }

}  // namespace

std::optional<size_t> encode_packet(std::span<const uint8_t> bytes, std::span<uint8_t> out) {
    size_t at = 0;
    // Refuses a byte once out is full; the && chains then stop at the first refusal, so nothing is
    // written past the end.
    auto put = [&](uint8_t b) {
        if (at == out.size()) return false;
        out[at++] = b;
        return true;
    };
    bool ok = put(kStartOfPacket) && put(kChannelMarker) && put(kChannel0);
    for (size_t i = 0; ok && i < bytes.size(); ++i) {
        // The marker goes ahead of the last byte's escape too: 01 7B is sent as 7A 7C 00 01 7B 7D
        // 5B. Empty input gets no end marker.
        if (i + 1 == bytes.size()) ok = put(kEndOfPacket);
        if (ok && needs_escape(bytes[i])) ok = put(kPacketEscape) && put(static_cast<uint8_t>(bytes[i] ^ kEscapeFlip));
        else if (ok) ok = put(bytes[i]);
    }
    if (!ok) return std::nullopt;
    return at;
}

ParsedAnswer decode_packet(std::span<const uint8_t> answer, size_t window, std::span<uint8_t> out) {
    // The window limits only where the packet may start; its bytes may run on to the end of the
    // answer.
    const auto searched = answer.first(std::min(window, answer.size()));
    const auto start = std::find(searched.begin(), searched.end(), kStartOfPacket);
    if (start == searched.end()) return {KAVREL_NO_START_OF_PACKET, 0};

    size_t stored = 0;
    bool escaped = false;
    bool last = false;
    for (size_t i = static_cast<size_t>(start - searched.begin()) + 1; i < answer.size() && stored < out.size();
         ++i) {
        const uint8_t b = answer[i];
        if (escaped) {
            escaped = false;
            out[stored++] = static_cast<uint8_t>(b ^ kEscapeFlip);
        } else if (escapes_next(b)) {
            escaped = true;
            continue;
        } else if (b == kEndOfPacket && !last) {
            // Only the first end marker counts: a second one right after it is stored as the last
            // data byte.
            last = true;
            continue;
        } else {
            out[stored++] = b;
        }
        // Markers and escapes skip this test through continue, so only a stored byte ends the
        // packet: 7A 11 7B 7D 5A gives 11 7A.
        if (last) break;
    }
    return {KAVREL_OK, stored};
}

std::optional<size_t> encode_avalon_request(const AvalonTransaction& t, std::span<const uint8_t> data,
                                            std::span<uint8_t> out) {
    const size_t length = kAvalonHeaderBytes + data.size();
    if (out.size() < length) return std::nullopt;
    // A read of 0x0102 bytes at address 0x8000 becomes 14 00 01 02 00 00 80 00.
    const uint8_t header[kAvalonHeaderBytes] = {t.code,
                                                0,
                                                static_cast<uint8_t>(t.count >> 8),
                                                static_cast<uint8_t>(t.count),
                                                static_cast<uint8_t>(t.address >> 24),
                                                static_cast<uint8_t>(t.address >> 16),
                                                static_cast<uint8_t>(t.address >> 8),
                                                static_cast<uint8_t>(t.address)};
    std::copy_n(header, kAvalonHeaderBytes, out.begin());
    std::copy(data.begin(), data.end(), out.begin() + kAvalonHeaderBytes);
    return length;
}

size_t avalon_response_length(const AvalonTransaction& t) {
    return t.code == kAvalonRead ? t.count : kAvalonWriteResponseBytes;
}

std::optional<size_t> escape_for_bridge(std::span<const uint8_t> bytes, std::span<uint8_t> out) {
    size_t at = 0;
    for (uint8_t b : bytes) {
        const bool escape = b == kBridgeIdle || b == kBridgeEscape;
        // An escaped pair is written whole or not at all. The subtraction cannot wrap, because at
        // never exceeds out.size().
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
        // Tested first, so the byte after an escape is taken whatever its value, even if it equals
        // the idle byte. For example, 4A 4D 6A 4A 15 gives 4A 15.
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
