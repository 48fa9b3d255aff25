// The MIF stream: a table of 16-bit reconfiguration words (one per 32-bit
// element, low half used) packed two to a register word, as the FPGA's MIF
// memory takes it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kavrel::brdctl {

inline constexpr size_t kMaxMifWords = 500;
inline constexpr size_t kMaxMifBytes = 2 * kMaxMifWords;

using MifStream = std::array<uint8_t, kMaxMifBytes>;

// Packs up to kMaxMifWords words into `out`; an odd count gets one zero word
// appended. Pair (2k, 2k+1) is one register word with word 2k+1 in the high
// half, sent most significant byte first. Returns the bytes used (twice the
// even word count).
size_t pack_mif_stream(std::span<const int32_t> words, MifStream& out);

}  // namespace kavrel::brdctl
