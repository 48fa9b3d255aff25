// Faults the sweep found on the earlier board's library, through its C
// exports: a bridge left out of step by a failed write, and a JTAG
// configuration that took lost pin bytes for a success.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "capconsole/builtin_settings.h"
#include "kavrel/brdctl.h"
#include "kavrel/emu.h"
#include "kavrel/ftdi_d2xx.h"
#include "support/usbfs_face.h"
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
    for (const std::string_view kind : {"ftdi_write", "ftdi_write_error", "ftdi_read_short", "spi_idle"}) {
        // libftdi1 sends the rest of a partial write: only the virtual face shows one.
        if (kind == "ftdi_write" && kavrel::test::usbfs_face()) continue;
        ASSERT_EQ(kavrel_emu_fault(board, kind.data(), 0, 1), 0);
        EXPECT_NE(configure_clock(), 0) << kind;
        EXPECT_EQ(configure_clock(), 0) << "after " << kind;
    }
}

// One pin write that moves half its bytes, or fails, at a point where the
// chain checks do not notice: the attempt must not count, so the retry
// sends the image again and it arrives whole.
TEST_F(EarlierBoardFaults, ALostPinWriteIsNeverTakenForAConfiguredDevice) {
    const auto image = work_folder("early_faults") / "image.rbf";
    std::string bytes(1000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 13 + 5);
    write_file(image, bytes);
    for (const char* kind : {"ftdi_write", "ftdi_write_error"})
        for (const uint32_t after : {323u, 326u, 330u}) {
            SCOPED_TRACE(std::string(kind) + " " + std::to_string(after));
            ASSERT_EQ(kavrel_emu_fault(board, kind, after, 1), 0);
            EXPECT_EQ(KAVREL72BrdCtrl_Load_Firmware(image.c_str()), KAVREL_FIRMWARE_LOADED);
            std::vector<uint8_t> got(kavrel_emu_jtag_image(board, nullptr, 0));
            kavrel_emu_jtag_image(board, got.data(), got.size());
            EXPECT_EQ(got.size(), bytes.size());
            EXPECT_TRUE(std::string(got.begin(), got.end()) == bytes) << "the image arrived changed";
        }
}

}  // namespace
