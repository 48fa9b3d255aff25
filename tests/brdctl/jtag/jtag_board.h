// Test fixture for the earlier board's JTAG configuration: one virtual
// board found by the library's discovery and selected, so that its port D
// is the current bridge, the library context as at load.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "brdctl/core/context.h"
#include "kavrel/brdctl.h"
#include "kavrel/emu.h"
#include "kavrel/ftdi_d2xx.h"
#include "support/printed_call.h"
#include "support/board_discovery.h"
#include "support/earlier_board.h"

namespace kavrel::test {

class JtagBoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        kavrel_emu_unplug_all();
        brdctl::reset_library();
        board = kavrel_emu_plug(kSerial, revision());
        const Discovery d = discover();
        ASSERT_EQ(d.status, 0);
        ASSERT_EQ(d.count, 1);
        ASSERT_EQ(KAVREL72BrdCtrl_Open_KAVREL72_Ports(0, d.count), 0);
    }
    void TearDown() override { kavrel_emu_unplug_all(); }

    virtual int32_t revision() const { return 0; }

    brdctl::Context& ctx() { return brdctl::context(); }
    FT_HANDLE port_d() const { return brdctl::context().boards[0].ftdi_handle[kPortD]; }

    Printed load(const std::string& path) {
        return printed([&] { return KAVREL72BrdCtrl_Load_Firmware(path.c_str()); });
    }

    kavrel_emu_ftdi_port port_state() const {
        kavrel_emu_ftdi_port s{};
        EXPECT_EQ(kavrel_emu_ftdi_port_state(board, kPortD, &s), 0);
        return s;
    }
    std::vector<uint8_t> written() const { return ftdi_written(board, kPortD); }
    std::vector<uint8_t> received_image() const {
        std::vector<uint8_t> out(kavrel_emu_jtag_image(board, nullptr, 0));
        kavrel_emu_jtag_image(board, out.data(), out.size());
        return out;
    }
    int64_t setting(const char* name) const {
        int64_t v = 0;
        EXPECT_EQ(kavrel_emu_get(board, name, &v), 0) << name;
        return v;
    }
    void set(const char* name, int64_t value) { ASSERT_EQ(kavrel_emu_set(board, name, value), 0) << name; }

    static constexpr const char* kSerial = "EA10JTAG";
    int board = -1;
};

}  // namespace kavrel::test
