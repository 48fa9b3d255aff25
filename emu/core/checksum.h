// The checksum the virtual board reports for images it received (FNV-1a,
// 32 bits), so tests compare a whole image with one setting.
#pragma once

#include <cstdint>
#include <span>

namespace kavrel::emu {

inline constexpr uint32_t kFnvOffset = 2166136261u;

inline uint32_t fnv1a(uint32_t h, std::span<const uint8_t> data) {
    for (uint8_t b : data) h = (h ^ b) * 16777619u;
    return h;
}

}  // namespace kavrel::emu
