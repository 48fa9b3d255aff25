// Test fixture: virtual boards found by the board library's discovery, the
// first one selected, its side-channel port C in synchronous bit-bang with
// pins 0, 1, 3 and 4 (and 5 to 7) as outputs, as a host sets it up.
#pragma once

#include <string>
#include <vector>

#include "kavrel/brdctl.h"
#include "kavrel/ftdi_d2xx.h"
#include "support/board_discovery.h"
#include "support/board_library.h"

namespace kavrel::test {

inline constexpr int kSideChannelPort = 2;

class DiscoveredBoardTest : public BoardLibraryTest {
protected:
    void SetUp() override {
        BoardLibraryTest::SetUp();
        board = kavrel_emu_plug("RE10RARa", 1);
        const Discovery d = discover();
        ASSERT_EQ(d.status, 0);
        ASSERT_EQ(KAVREL72BrdCtrl_Open_KAVREL72_Ports(0, d.count), 0);
        ASSERT_EQ(FT_SetBitMode(port_c(), 0xFB, FT_BITMODE_SYNC_BITBANG), FT_OK);
    }
    FT_HANDLE port_c() { return record().ftdi_handle[kSideChannelPort]; }
    std::vector<uint8_t> written() { return ftdi_written(board, kSideChannelPort); }

    int board = -1;
};

}  // namespace kavrel::test
