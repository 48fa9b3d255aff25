// Faults the sweep found on the earlier board's library, through its C
// exports: a bridge left out of step by a failed write, and a JTAG
// configuration that took lost pin bytes for a success.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capconsole/builtin_settings.h"
#include "kavrel/brdctl.h"
#include "kavrel/emu.h"
#include "kavrel/ftdi_d2xx.h"
#include "sweep/flow_steps.h"

namespace {

using namespace kavrel::sweep;
namespace console = kavrel::capconsole;

class EarlierBoardFaults : public ::testing::Test {
protected:
    void SetUp() override {
        KAVREL72BrdCtrl_Close_KVR_Ports();
        kavrel_emu_unplug_all();
        board = kavrel_emu_plug("EARLY001", 0);
        ASSERT_EQ(connect_board(), 0);
    }
    void TearDown() override {
        KAVREL72BrdCtrl_Close_KVR_Ports();
        kavrel_emu_unplug_all();
    }
    int32_t configure_clock() {
        return KAVREL72BrdCtrl_Configure_PLL(console::kPllMode, console::kPllWords.data(),
                                             static_cast<int32_t>(console::kPllWords.size()), 1);
    }
    int board = -1;
};

// Half a frame reached the bridge: the rest of its answer would lead the
// next one. The failed call cleans up, so the next call works.
TEST_F(EarlierBoardFaults, AFailedBridgeWriteLeavesTheNextClockConfigurationWorking) {
    FT_HANDLE port_a = 0;
    ASSERT_EQ(FT_OpenEx("EARLY001A", FT_OPEN_BY_SERIAL_NUMBER, &port_a), FT_OK);
    ASSERT_EQ(FT_SetBitMode(port_a, 0xFB, FT_BITMODE_SYNC_BITBANG), FT_OK);
    for (const char* kind : {"ftdi_write", "ftdi_read_short", "spi_idle", "ftdi_queue"}) {
        ASSERT_EQ(kavrel_emu_fault(board, kind, 0, 1), 0);
        EXPECT_NE(configure_clock(), 0) << kind;
        EXPECT_EQ(configure_clock(), 0) << "after " << kind;
    }
}

// Every pin write moves only half its bytes: the image does not arrive
// whole, so the configuration must not report success.
TEST_F(EarlierBoardFaults, AJtagConfigurationWithShortWritesIsNoSuccess) {
    const auto image = work_folder("early_faults") / "image.rbf";
    write_file(image, std::string(1000, '\x5A'));
    ASSERT_EQ(kavrel_emu_fault(board, "ftdi_write", 100, 1000000), 0);
    const int32_t failed = KAVREL72BrdCtrl_Load_Firmware(image.c_str());
    EXPECT_NE(failed, KAVREL_FIRMWARE_LOADED);
    EXPECT_NE(failed, 0);
    kavrel_emu_fault(board, "ftdi_write", 0, 0);
    EXPECT_EQ(KAVREL72BrdCtrl_Load_Firmware(image.c_str()), KAVREL_FIRMWARE_LOADED);
    std::vector<uint8_t> got(kavrel_emu_jtag_image(board, nullptr, 0));
    kavrel_emu_jtag_image(board, got.data(), got.size());
    EXPECT_EQ(got, std::vector<uint8_t>(1000, 0x5A));
}

}  // namespace
