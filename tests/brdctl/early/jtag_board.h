// Test fixture for the earlier board's JTAG configuration: one virtual
// earlier-revision board found by the library's discovery, its port D as
// the current bridge (what selecting the board sets), the library context
// as at load.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "brdctl/core/context.h"
#include "brdctl/core/discovery.h"
#include "kavrel/brdctl.h"
#include "kavrel/emu.h"
#include "kavrel/ftdi_d2xx.h"

namespace kavrel::test {

inline constexpr int kJtagPort = 3;

// What one call printed and returned.
struct Printed {
    int32_t status;
    std::string out;
    std::string err;
};

template <class F>
Printed printed(F&& call) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int32_t status = call();
    std::string out = ::testing::internal::GetCapturedStdout();
    return {status, std::move(out), ::testing::internal::GetCapturedStderr()};
}

class JtagBoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        kavrel_emu_unplug_all();
        brdctl::reset_context();
        board = kavrel_emu_plug(kSerial, revision());
        int32_t count = 0, length = 0;
        char list[brdctl::kSerialListSize] = {};
        ASSERT_EQ(KAVREL72BrdCtrl_Get_KAVREL72_EVM(&count, list, &length), 0);
        ASSERT_EQ(count, 1);
        select_board();
    }
    void TearDown() override { kavrel_emu_unplug_all(); }

    virtual int32_t revision() const { return 0; }

    // Until the library's own selection does it: board 0 current, its port
    // D the current bridge.
    void select_board() {
        brdctl::Context& c = brdctl::context();
        c.current_board = 0;
        c.early.current_bridge_handle = static_cast<int32_t>(c.boards[0].ftdi_handle[kJtagPort]);
        c.early.current_bridge_index = static_cast<int32_t>(c.boards[0].ftdi_index[kJtagPort]);
    }

    brdctl::Context& ctx() { return brdctl::context(); }
    FT_HANDLE port_d() const { return brdctl::context().boards[0].ftdi_handle[kJtagPort]; }

    Printed load(const std::string& path) {
        return printed([&] { return KAVREL72BrdCtrl_Load_Firmware(path.c_str()); });
    }

    kavrel_emu_ftdi_port port_state() const {
        kavrel_emu_ftdi_port s{};
        EXPECT_EQ(kavrel_emu_ftdi_port_state(board, kJtagPort, &s), 0);
        return s;
    }
    std::vector<uint8_t> written() const {
        std::vector<uint8_t> out(kavrel_emu_ftdi_written(board, kJtagPort, nullptr, 0));
        kavrel_emu_ftdi_written(board, kJtagPort, out.data(), out.size());
        return out;
    }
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
