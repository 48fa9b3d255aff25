// The bit-bang framing of a full-duplex serial transfer on an FTDI port
// (side channel, SPI bridge). Pins: bit 0 clock (idles high), bit 1 data
// out, bit 2 data in, bits 3 and 4 the active-low select lines. Each data
// bit takes two bytes: clock low with the data, then clock high, so data is
// stable at the rising edge.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "brdctl/core/context.h"

namespace kavrel::brdctl {

inline constexpr size_t kFrameBytesPerDataByte = 16;
inline constexpr size_t kFrameOverhead = 2;  // the leading idle byte and the closing 0xFF
// The most data bytes one frame in the bit-bang buffer carries (40959).
inline constexpr size_t kMaxFrameDataBytes = (kBitbangBufferSize - kFrameOverhead) / kFrameBytesPerDataByte;

constexpr size_t frame_length(size_t data_bytes) { return kFrameBytesPerDataByte * data_bytes + kFrameOverhead; }

// Writes the frame of `data` into `frame` (at least frame_length bytes).
// Select line 1 asserts bit 4; 0 and every other value assert bit 3.
void encode_frame(std::span<const uint8_t> data, int32_t select_line, std::span<uint8_t> frame);
// Packs bit 2 of the samples returned at positions 2, 4, ... 16n, first
// sample into bit 7, into out.size() bytes.
void decode_frame(std::span<const uint8_t> samples, std::span<uint8_t> out);

}  // namespace kavrel::brdctl
