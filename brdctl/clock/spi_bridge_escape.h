// The SPI bridge's own byte layer, outermost of its three: 0x4A is idle
// fill and 0x4D escapes the byte after it (XOR 0x20), in both directions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace kavrel::brdctl {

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
