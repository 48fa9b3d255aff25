// The MIF stream: a table of 16-bit reconfiguration words (one per 32-bit
// element, low half used) packed two to a register word, as the FPGA's MIF
// memory takes it; and the registers of the fabric PLL reconfiguration block,
// the MIF stream memory and the reference-clock counter.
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

inline constexpr uint32_t kPllMode = 0x801000;     // written with 1 (polling mode)
inline constexpr uint32_t kPllStatus = 0x801004;   // 1 once the reconfiguration is done
inline constexpr uint32_t kPllStart = 0x801008;    // written with 1
inline constexpr uint32_t kPllCounter = 0x801014;  // output-counter setting
inline constexpr uint32_t kMifMemory = 0x801100;   // the packed table, in one transfer
inline constexpr uint32_t kReferenceClock = 0x801200;

}  // namespace kavrel::brdctl
