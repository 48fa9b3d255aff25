// Byte helpers the models share: 32-bit words in either byte order, and
// copies out of stored bytes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kavrel::emu {

// Up to four bytes, most significant first; missing low bytes read 0.
inline uint32_t load_be32(std::span<const uint8_t> bytes) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4 && i < bytes.size(); ++i) value |= uint32_t{bytes[i]} << (24 - 8 * i);
    return value;
}

// The value's out.size() (up to four) most significant bytes, most significant first.
inline void store_be32(uint32_t value, std::span<uint8_t> out) {
    for (size_t i = 0; i < 4 && i < out.size(); ++i) out[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

inline uint32_t load_le32(const uint8_t* bytes) {
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
}

// `out` read from `stored` at `offset`; zeros past its end.
inline void read_padded(std::span<const uint8_t> stored, size_t offset, std::span<uint8_t> out) {
    const size_t n = offset < stored.size() ? std::min(out.size(), stored.size() - offset) : 0;
    if (n > 0) std::copy_n(stored.data() + offset, n, out.data());
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(n), out.end(), uint8_t{0});
}

// The C API's copy: up to `capacity` bytes into `out` (which may be null);
// returns the whole length.
inline size_t copy_out(std::span<const uint8_t> bytes, uint8_t* out, size_t capacity) {
    if (out) std::copy_n(bytes.begin(), std::min(capacity, bytes.size()), out);
    return bytes.size();
}

}  // namespace kavrel::emu
