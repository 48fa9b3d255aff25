// Fixture for the link-diagnostics tests: a revision-D virtual board with its
// FX3 open, the library at its state at load, and views of what the board saw.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kavrel/emu.h"
#include "report_text.h"
#include "support/board_library.h"

namespace kavrel::test {

inline std::vector<kavrel_emu_reconfig_command> reconfig_commands(int board, int32_t group) {
    std::vector<kavrel_emu_reconfig_command> out;
    for (size_t i = 0; i < kavrel_emu_reconfig_count(board); ++i) {
        kavrel_emu_reconfig_command c{};
        kavrel_emu_reconfig_at(board, i, &c);
        if (c.group == group) out.push_back(c);
    }
    return out;
}

inline std::vector<uint32_t> read_addresses(int board) {
    std::vector<uint32_t> out;
    for (const auto& a : access_log(board))
        if (!a.write) out.push_back(a.address);
    return out;
}

// One analog setting as the controller takes it: channel, offset, data,
// then the write command.
inline std::vector<RegisterWrite> analog_write(uint32_t channel, uint32_t offset, uint32_t value) {
    return {{0x800420, channel}, {0x80042C, offset}, {0x800430, value}, {0x800428, 1}};
}

inline uint32_t eyeq_register(int board, uint32_t channel, uint32_t offset) {
    uint32_t v = 0xDEADBEEF;
    kavrel_emu_reconfig_value(board, KAVREL_EMU_RECONFIG_EYE_MONITOR, channel, offset, &v);
    return v;
}

class DiagTest : public BoardLibraryTest {
protected:
    void SetUp() override {
        BoardLibraryTest::SetUp();
        board = plug_and_open();
    }
    void set(const std::string& name, int64_t value) {
        ASSERT_EQ(kavrel_emu_set(board, name.c_str(), value), 0) << name;
    }
    void clear_logs() {
        kavrel_emu_access_clear(board);
        kavrel_emu_reconfig_clear(board);
    }
    // The synthetic eye of one logical channel.
    void eye(uint32_t channel, int64_t centre, int64_t width, int64_t height, int64_t lower_height) {
        const std::string p = "eye" + std::to_string(channel) + "_";
        set(p + "centre_phase", centre);
        set(p + "width", width);
        set(p + "height", height);
        set(p + "lower_height", lower_height);
    }

    int board = -1;
};

}  // namespace kavrel::test
