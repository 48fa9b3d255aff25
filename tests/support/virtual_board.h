// Test fixtures: a fresh process-wide state (nothing plugged, no FX3 open),
// and one revision-D board with its FX3 open, reached only through the
// libraries' C exports, as a host would.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kavrel/emu.h"
#include "kavrel/hostlink.h"
#include "support/emu_state.h"

namespace kavrel::test {

// The next `n` words of the board's bulk IN stream, little-endian pairs.
inline std::vector<uint16_t> host_bulk_words(size_t n) {
    std::vector<uint8_t> bytes(2 * n);
    EXPECT_EQ(Read_From_FPGA(static_cast<uint32_t>(bytes.size()), bytes.data()), 0);
    std::vector<uint16_t> words(n);
    for (size_t i = 0; i < n; ++i) words[i] = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return words;
}

// Starts every test from nothing plugged and no FX3 device open.
class VirtualBoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        Close_FX3();
        kavrel_emu_unplug_all();
    }
    void TearDown() override {
        Close_FX3();
        kavrel_emu_unplug_all();
    }

    // Plugs a revision-D board and opens its FX3 through hostlink.
    int plug_and_open(const char* serial = "RE10RARa") {
        const int board = kavrel_emu_plug(serial, 1);
        int32_t count = 0;
        char serials[1024] = {}, ids[1024] = {};
        EXPECT_EQ(Get_Device_List(&count, serials, ids), 0);
        EXPECT_EQ(Initialize_FX3(count - 1), 0);
        kavrel_emu_access_clear(board);
        return board;
    }

    // One 4-byte register transfer on the open FX3, most significant byte
    // first, as the board libraries send it.
    static void bus_write(uint32_t address, uint32_t value) {
        const uint8_t bytes[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                                  static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
        ASSERT_EQ(Write_U32_register(address, bytes, 4), 0) << std::hex << address;
    }
    static uint32_t bus_read(uint32_t address) {
        uint8_t b[4] = {};
        EXPECT_EQ(Read_U32_register(address, b, 4), 0) << std::hex << address;
        return uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3];
    }
};

// One revision-D board plugged, its FX3 open through hostlink.
class OpenBoardTest : public VirtualBoardTest {
protected:
    void SetUp() override {
        VirtualBoardTest::SetUp();
        board = plug_and_open();
    }

    int board = -1;
};

}  // namespace kavrel::test
