// Avalon memory-mapped transactions as the FPGA's SPI bridge takes them: an
// 8-byte header (code, 0, byte count and start address, most significant
// byte first), then the data of a write. The innermost of the bridge's
// three layers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace kavrel::brdctl {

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

}  // namespace kavrel::brdctl
