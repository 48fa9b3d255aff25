// The virtual board's capture engine, driven through plain register and bulk
// transfers as a host would.
#include <vector>

#include "kavrel/emu.h"
#include "support/virtual_board.h"

namespace {

using namespace kavrel::test;

constexpr uint32_t kCaptureControl = 0x420000, kTriggerControl = 0x420004;

class CaptureEngine : public OpenBoardTest {
protected:
    bool complete() { return bus_read(kCaptureControl) & 2; }
    bool triggered() { return (bus_read(kTriggerControl) & 0xFF) == 0x80; }
};

TEST_F(CaptureEngine, SoftwareTriggerThenCompletionAfterThePolls) {
    kavrel_emu_set(board, "capture_done_after_polls", 2);
    bus_write(kTriggerControl, 0);
    bus_write(kCaptureControl, 0x40008);
    EXPECT_EQ(setting(board, "capture_armed"), 1);
    EXPECT_EQ(setting(board, "capture_size_words"), 0x40000);
    EXPECT_FALSE(triggered());
    EXPECT_FALSE(complete());  // not triggered: polls do not count
    EXPECT_FALSE(complete());
    bus_write(kTriggerControl, 0x7C008C);  // bit 2
    EXPECT_EQ(bus_read(kTriggerControl), 0x7C0080u);
    EXPECT_FALSE(complete());
    EXPECT_FALSE(complete());
    EXPECT_TRUE(complete());
    EXPECT_EQ(bus_read(kCaptureControl), 0x4000Au);
    bus_write(kTriggerControl, 0x7C0000);  // the poll's acknowledgement leaves the status
    EXPECT_TRUE(triggered());
}

TEST_F(CaptureEngine, StartBitAndMasterSlaveEdgeTrigger) {
    bus_write(kCaptureControl, 0x8001);
    EXPECT_TRUE(triggered());
    bus_write(kTriggerControl, 0x400);  // already triggered; re-arming clears it
    bus_write(kCaptureControl, 0x8000);
    EXPECT_FALSE(triggered());
    bus_write(kTriggerControl, 0x400);  // held high: no edge
    EXPECT_FALSE(triggered());
    bus_write(kTriggerControl, 0);
    bus_write(kTriggerControl, 0x2488);
    EXPECT_TRUE(triggered());
}

TEST_F(CaptureEngine, HardwareTriggerAndIgnoredSoftwareTrigger) {
    kavrel_emu_set(board, "software_trigger_ignored", 1);
    bus_write(kCaptureControl, 0x8000);
    bus_write(kTriggerControl, 0x8C);
    EXPECT_FALSE(triggered());
    kavrel_emu_set(board, "hardware_trigger", 1);
    EXPECT_TRUE(triggered());
    bus_write(kCaptureControl, 0x8000);  // the input is still active
    EXPECT_TRUE(triggered());
    kavrel_emu_set(board, "hardware_trigger", 0);
    bus_write(kCaptureControl, 0x8000);
    EXPECT_FALSE(triggered());
}

TEST_F(CaptureEngine, StopAndZeroSizeLeaveNothingArmed) {
    bus_write(kCaptureControl, 0x8000);
    bus_write(kTriggerControl, 0x1234);
    bus_write(0x908000, 0x40);
    EXPECT_EQ(setting(board, "capture_armed"), 0);
    bus_write(kTriggerControl, 0x8C);
    EXPECT_FALSE(triggered());
    bus_write(kCaptureControl, 0xA3);  // no size: a plain register
    EXPECT_EQ(setting(board, "capture_armed"), 0);
    EXPECT_EQ(bus_read(kCaptureControl), 0xA3u);
}

TEST_F(CaptureEngine, ReadoutStartRewindsTheStream) {
    EXPECT_EQ(host_bulk_words(4), (std::vector<uint16_t>{0, 1, 2, 3}));
    EXPECT_EQ(host_bulk_words(3), (std::vector<uint16_t>{4, 5, 6}));
    bus_write(0x22010004, 1234);
    bus_write(0x22010000, 1);
    bus_write(0x22010000, 1);  // still high: no second start
    bus_write(0x22010000, 0);
    EXPECT_EQ(setting(board, "readout_length"), 1234);
    EXPECT_EQ(setting(board, "readout_starts"), 1);
    EXPECT_EQ(host_bulk_words(2), (std::vector<uint16_t>{0, 1}));
    bus_write(kCaptureControl, 0x8000);  // arming rewinds too
    EXPECT_EQ(host_bulk_words(1), (std::vector<uint16_t>{0}));
}

TEST_F(CaptureEngine, WindowOfFirmwareTypes2And7ReversesEachFourBytes) {
    uint8_t bytes[10] = {};
    ASSERT_EQ(Read_U32_register(0x10000000, bytes, 8), 0);  // type 0: ordinary registers
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 8), std::vector<uint8_t>(8, 0));
    kavrel_emu_set(board, "firmware_type", 0x17);
    ASSERT_EQ(Read_U32_register(0x10004000, bytes, 8), 0);
    // Stream words 0x0000, 0x0001, 0x0002, 0x0003: w1 high, w1 low, w0 high, w0 low.
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 8), (std::vector<uint8_t>{0, 1, 0, 0, 0, 3, 0, 2}));
    ASSERT_EQ(Read_U32_register(0x10000000, bytes, 6), 0);  // takes a whole group of four
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 6), (std::vector<uint8_t>{0, 5, 0, 4, 0, 7}));
    EXPECT_EQ(host_bulk_words(1), (std::vector<uint16_t>{8}));
}

}  // namespace
