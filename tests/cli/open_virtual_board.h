// One virtual revision-D board, opened through the tool's board access as
// the tool opens it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "cli/common/board_access.h"
#include "kavrel/emu.h"

namespace kavrel::test {

class OpenVirtualBoard : public ::testing::Test {
protected:
    void SetUp() override {
        kavrel_emu_unplug_all();
        board_id_ = kavrel_emu_plug("VRTL0001", 1);
        ASSERT_GE(board_id_, 0);
        std::string error;
        ASSERT_EQ(tool::open_board("", board_, error), 0) << error;
    }
    void TearDown() override {
        tool::close_board(board_);
        kavrel_emu_unplug_all();
    }

    int board_id_ = -1;
    tool::OpenBoard board_;
};

}  // namespace kavrel::test
