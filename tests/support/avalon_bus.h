// The bus behind a virtual board's SPI bridge, and a request to it, for tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "kavrel/emu.h"

namespace kavrel::test {

// What the bridge sends with nothing to answer.
inline constexpr uint8_t kBridgeIdle = 0x4A;
// A read of 4 bytes at 0x10, through both of the bridge's encodings.
inline const std::vector<uint8_t> kRead4At0x10{0x7A, 0x7C, 0x00, 0x14, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x7B, 0x10};

inline std::vector<uint8_t> avalon_bus(int board, uint32_t address, size_t n) {
    std::vector<uint8_t> out(n);
    EXPECT_EQ(kavrel_emu_avalon_read(board, address, out.data(), n), 0);
    return out;
}

inline void set_avalon_bus(int board, uint32_t address, const std::vector<uint8_t>& data) {
    EXPECT_EQ(kavrel_emu_avalon_write(board, address, data.data(), data.size()), 0);
}

}  // namespace kavrel::test
