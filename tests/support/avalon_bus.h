// The bus behind a virtual board's SPI bridge, for tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "kavrel/emu.h"

namespace kavrel::test {

inline std::vector<uint8_t> avalon_bus(int board, uint32_t address, size_t n) {
    std::vector<uint8_t> out(n);
    EXPECT_EQ(kavrel_emu_avalon_read(board, address, out.data(), n), 0);
    return out;
}

inline void set_avalon_bus(int board, uint32_t address, const std::vector<uint8_t>& data) {
    EXPECT_EQ(kavrel_emu_avalon_write(board, address, data.data(), data.size()), 0);
}

}  // namespace kavrel::test
