// Test fixture: one FTDI port of a virtual board, reached as the FTDI
// layer's virtual backend reaches it (emu/transport/ftdi_transport.h), with
// nothing else plugged.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "emu/transport/ftdi_transport.h"
#include "kavrel/emu.h"
#include "support/emu_state.h"

namespace kavrel::test {

class VirtualPortTest : public ::testing::Test {
protected:
    void SetUp() override { kavrel_emu_unplug_all(); }
    void TearDown() override { kavrel_emu_unplug_all(); }

    // Plugs a board and opens its port `index` in `mode`, pin 2 (data or TDO
    // from the board) an input and the others outputs.
    void plug_and_open(const char* serial, int revision, int index, uint8_t mode) {
        board = kavrel_emu_plug(serial, revision);
        port = index;
        ASSERT_TRUE(emu::transport::ftdi_open(board, port));
        ASSERT_TRUE(emu::transport::ftdi_set_bit_mode(board, port, 0xFB, mode));
    }

    // The port takes every byte.
    void write(const std::vector<uint8_t>& bytes) {
        size_t n = 0;
        ASSERT_TRUE(emu::transport::ftdi_write(board, port, bytes, n));
        ASSERT_EQ(n, bytes.size());
    }
    // What the receive queue holds, up to `n` bytes.
    std::vector<uint8_t> read(size_t n) {
        std::vector<uint8_t> out(n);
        size_t got = 0;
        EXPECT_TRUE(emu::transport::ftdi_read(board, port, out, got));
        out.resize(got);
        return out;
    }
    size_t queued() {
        size_t n = 0;
        EXPECT_TRUE(emu::transport::ftdi_queue_status(board, port, n));
        return n;
    }
    // The levels of the port's eight pins now.
    uint8_t pins() {
        uint8_t levels = 0;
        EXPECT_TRUE(emu::transport::ftdi_pins(board, port, levels));
        return levels;
    }
    kavrel_emu_ftdi_port state() { return ftdi_port_state(board, port); }

    int board = -1;
    int port = 0;
};

}  // namespace kavrel::test
