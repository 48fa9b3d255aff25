// Test fixture for the earlier-board library: one virtual earlier board
// (four FTDI ports, no FX3) found by discovery and selected, and the
// library's context back to its state at load. No hostlink: this library
// has none.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "brdctl/core/context.h"
#include "kavrel/brdctl.h"
#include "kavrel/emu.h"
#include "kavrel/ftdi_d2xx.h"
#include "support/board_discovery.h"

namespace kavrel::test {

inline constexpr int kPortA = 0;  // the SPI bridge
inline constexpr int kPortD = 3;  // the current bridge of the JTAG engine

class EarlierBoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        kavrel_emu_unplug_all();
        brdctl::reset_library();
        board = kavrel_emu_plug("EARLY001", 0);
        const Discovery d = discover();
        ASSERT_EQ(d.status, 0);
        ASSERT_EQ(d.count, 1);
        ASSERT_EQ(KAVREL72BrdCtrl_Open_KAVREL72_Ports(0, d.count), 0);
    }
    void TearDown() override { kavrel_emu_unplug_all(); }

    brdctl::Context& ctx() { return brdctl::context(); }
    brdctl::BoardRecord& record() { return brdctl::context().boards[0]; }
    FT_HANDLE port(int index) { return record().ftdi_handle[index]; }

    // Port A in synchronous bit-bang, as a host leaves it for the SPI bridge.
    void bitbang_port_a() { ASSERT_EQ(FT_SetBitMode(port(kPortA), 0xFB, FT_BITMODE_SYNC_BITBANG), FT_OK); }

    kavrel_emu_ftdi_port port_state(int index) { return ftdi_port_state(board, index); }
    // Every byte the host has written to any of the four ports so far.
    std::vector<uint8_t> all_written() {
        std::vector<uint8_t> all;
        for (int p = 0; p < 4; ++p) {
            const auto bytes = ftdi_written(board, p);
            all.insert(all.end(), bytes.begin(), bytes.end());
        }
        return all;
    }

    int board = -1;
};

}  // namespace kavrel::test
