// Test fixture for the revision-D board library: a virtual board with its
// FX3 open, and the library's context back to its state at load.
#pragma once

#include "brdctl/core/context.h"
#include "support/virtual_board.h"

namespace kavrel::test {

class BoardLibraryTest : public VirtualBoardTest {
protected:
    void SetUp() override {
        VirtualBoardTest::SetUp();
        brdctl::reset_library();
    }
    brdctl::Context& ctx() { return brdctl::context(); }
    brdctl::BoardRecord& record(int index = 0) { return brdctl::context().boards[index]; }
};

}  // namespace kavrel::test
