// The SPI bridge's three protocol layers, innermost first, as pure codecs:
// Avalon memory-mapped transactions (an 8-byte header, code, 0, byte count
// and start address most significant byte first, then the data of a write);
// the bytes-to-packets layer (requests go out as one packet on channel 0, the
// bridge's answers come back as one packet without a channel byte); and the
// bridge's own byte layer (0x4A is idle fill and 0x4D escapes the byte after
// it, XOR 0x20, in both directions).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace kavrel::brdctl {

// ---- Avalon transactions ----

inline constexpr uint8_t kAvalonWrite = 0x04;  // incrementing address
inline constexpr uint8_t kAvalonRead = 0x14;   // incrementing address
inline constexpr size_t kAvalonHeaderBytes = 8;
inline constexpr size_t kAvalonWriteResponseBytes = 4;
inline constexpr uint32_t kAvalonMaxCount = 0xFFFF;  // the header's 16-bit count

struct AvalonTransaction {
    uint8_t code;
    uint32_t address;
    uint16_t count;
};

// Header, then `data` for a write (data.size() == count), into out; the
// byte count, or nothing when out is too small.
std::optional<size_t> encode_avalon_request(const AvalonTransaction& t, std::span<const uint8_t> data,
                                            std::span<uint8_t> out);

// The bytes the bridge answers with: the data of a read, the 4-byte
// response of a write (which nobody examines).
size_t avalon_response_length(const AvalonTransaction& t);

// ---- bytes-to-packets ----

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

// ---- the bridge's byte layer ----

inline constexpr uint8_t kBridgeIdle = 0x4A;
inline constexpr uint8_t kBridgeEscape = 0x4D;

// Sends 0x4A as 0x4D 0x6A and 0x4D as 0x4D 0x6D. The length written, or
// nothing when out is too small.
std::optional<size_t> escape_for_bridge(std::span<const uint8_t> bytes, std::span<uint8_t> out);

// Drops idle fill and undoes the escapes; out may be the same bytes as in
// (it never runs ahead of it). An escape with nothing after it is dropped.
// Returns the length written.
size_t unescape_from_bridge(std::span<const uint8_t> in, std::span<uint8_t> out);

}  // namespace kavrel::brdctl
