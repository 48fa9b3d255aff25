// The bytes-to-packets layer between Avalon transactions and the SPI
// bridge's byte stream. Requests go out as one packet on channel 0; the
// bridge's answers come back as one packet without a channel byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace kavrel::brdctl {

inline constexpr uint8_t kStartOfPacket = 0x7A;
inline constexpr uint8_t kEndOfPacket = 0x7B;
inline constexpr uint8_t kChannelMarker = 0x7C;
inline constexpr uint8_t kPacketEscape = 0x7D;

// Room that the packet of n bytes takes at most: start, channel marker and
// number, end marker, and every byte escaped.
constexpr size_t packet_capacity(size_t n) { return 4 + 2 * n; }

// 0x7A 0x7C 0x00, then the bytes with 0x7B before the last one; a byte from
// 0x7A to 0x7D goes as 0x7D and the byte XOR 0x20. The length written, or
// nothing when out is too small.
std::optional<size_t> encode_packet(std::span<const uint8_t> bytes, std::span<uint8_t> out);

struct ParsedAnswer {
    int32_t status;  // KAVREL_OK, or KAVREL_NO_START_OF_PACKET
    size_t length;   // bytes stored in out
};

// Parses an answer: the packet starts at the first 0x7A among the first
// `window` bytes. After it, 0x7A, 0x7C and 0x7D each make the next byte be
// taken XOR 0x20, and 0x7B makes the next byte (unescaped the same way)
// the last one. Stops there, at the end of the answer or when out is full.
ParsedAnswer decode_packet(std::span<const uint8_t> answer, size_t window, std::span<uint8_t> out);

}  // namespace kavrel::brdctl
