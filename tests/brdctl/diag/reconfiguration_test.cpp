// Analog-setting writes and the eye monitor's register access.
#include <vector>

#include "brdctl/diag/eye_monitor.h"
#include "brdctl/clock/reconfiguration_controller.h"
#include "diag_fixture.h"
#include "kavrel/brdctl.h"

namespace {

using kavrel::brdctl::EyeHalf;
using kavrel::brdctl::OnFailure;
using namespace kavrel::test;

using Reconfiguration = DiagTest;

// The eight transmit indexes are not contiguous logical channels: 0..3 give 8..11 and 4..7 give
// 16..19. The log is cleared on each pass because it accumulates, and the comparison expects one
// index's writes alone.
TEST_F(Reconfiguration, TransmitIndexMapsThroughTheChannelTable) {
    const uint32_t logical[] = {8, 9, 10, 11, 16, 17, 18, 19};
    for (int32_t index = 0; index < 8; ++index) {
        clear_logs();
        EXPECT_EQ(KAVREL72BrdCtrl_write_reconfiguration_TX(index, 2, 0x55), 0);
        EXPECT_EQ(register_writes(board), analog_write(logical[index], 2, 0x55)) << index;
    }
    // Index 4 maps to logical channel 16, so reading offset 2 there shows that the command took
    // effect in the virtual board, not merely that the writes were logged.
    uint32_t vod = 0;
    ASSERT_EQ(kavrel_emu_reconfig_value(board, KAVREL_EMU_RECONFIG_ANALOG, 16, 2, &vod), 0);
    EXPECT_EQ(vod, 0x55u);
}

TEST_F(Reconfiguration, TransmitIndexOutsideTheTableWritesNothing) {
    // One below, one past the end, and 1 << 30, which would wrap to 0 in 32 bits if scaled by a
    // four-byte entry before the range check.
    for (int32_t index : {-1, 8, 1 << 30}) {
        EXPECT_EQ(KAVREL72BrdCtrl_write_reconfiguration_TX(index, 0, 1), KAVREL_BEYOND_LIMITS) << index;
        EXPECT_TRUE(kavrel::test::access_log(board).empty()) << index;
    }
}

TEST_F(Reconfiguration, ReceiveTakesTheLogicalChannel) {
    // Channel 4 goes out unchanged, where transmit index 4 would become 16, and the signed value
    // -1 is written as its 32-bit pattern.
    EXPECT_EQ(KAVREL72BrdCtrl_write_reconfiguration_RX(4, 7, -1), 0);
    EXPECT_EQ(register_writes(board), analog_write(4, 7, 0xFFFFFFFF));
}

// All four writes go out whatever the first three report; the result is the
// command write's.
TEST_F(Reconfiguration, FailedWritesStillIssueTheCommand) {
    ASSERT_EQ(kavrel_emu_fault(board, "register_write", 1, 1), 0);  // the offset write
    EXPECT_EQ(KAVREL72BrdCtrl_write_reconfiguration_RX(4, 7, 9), 0);
    EXPECT_EQ(register_writes(board), (std::vector<RegisterWrite>{{0x800420, 4}, {0x800430, 9}, {0x800428, 1}}));

    clear_logs();
    // The fault's skip count starts when it is armed, so 3 lets channel, offset and data through
    // and hits the command. A failed write leaves no log entry, hence three below.
    ASSERT_EQ(kavrel_emu_fault(board, "register_write", 3, 1), 0);  // the command write
    EXPECT_EQ(KAVREL72BrdCtrl_write_reconfiguration_TX(0, 7, 9), HOSTLINK_WRITE_FAILED);
    EXPECT_EQ(register_writes(board).size(), 3u);
}

// The stopping form, for callers whose sequence ends at the first failure.
TEST_F(Reconfiguration, StoppingFormEndsAtTheFirstFailure) {
    // The same fault as in the test above, but here neither the data nor the command follows, so
    // no setting is started with a stale offset.
    ASSERT_EQ(kavrel_emu_fault(board, "register_write", 1, 1), 0);
    EXPECT_EQ(kavrel::brdctl::write_analog_setting(9, 0, 3, OnFailure::stop), HOSTLINK_WRITE_FAILED);
    EXPECT_EQ(register_writes(board), (std::vector<RegisterWrite>{{0x800420, 9}}));
}

TEST_F(Reconfiguration, EyeMonitorWriteAndModeRead) {
    EXPECT_EQ(kavrel::brdctl::eye_monitor_register_write(6, 3, 0x1234), 0);
    // Channel, offset and data must be in place before the command register 0x800448 starts the
    // access: 1 writes, 2 reads. A read sends no data and fetches the answer from 0x800450
    // afterwards.
    EXPECT_EQ(register_writes(board),
              (std::vector<RegisterWrite>{{0x800440, 6}, {0x80044C, 3}, {0x800450, 0x1234}, {0x800448, 1}}));

    clear_logs();
    EXPECT_EQ(kavrel::brdctl::eye_monitor_mode_read(6), 0x1234u);
    EXPECT_EQ(register_writes(board), (std::vector<RegisterWrite>{{0x800440, 6}, {0x80044C, 3}, {0x800448, 2}}));
    EXPECT_EQ(read_addresses(board), std::vector<uint32_t>{0x800450});
}

TEST_F(Reconfiguration, FailedModeReadGivesZero) {
    // A non-zero mode is stored first, so the 0 can only come from the failed read. A caller
    // cannot tell that 0 from a mode that really is 0.
    ASSERT_EQ(kavrel::brdctl::eye_monitor_register_write(6, 3, 0x1234), 0);
    ASSERT_EQ(kavrel_emu_fault(board, "register_read", 0, 1), 0);
    EXPECT_EQ(kavrel::brdctl::eye_monitor_mode_read(6), 0u);
}

// The mode keeps bits 0..15 except the half bit, which selects the half.
TEST_F(Reconfiguration, HalfSelectionMasksTheMode) {
    // The half bit is 4, clear for upper and set for lower. 0xFFFFFFFF is cut to 0xFFFF, then
    // becomes 0xFFFB for upper; 0x00010000 loses bit 16, leaving 0, and becomes 4 for lower; 5
    // drops its 4 and leaves 1.
    const struct {
        uint32_t mode;
        EyeHalf half;
        uint32_t written;
    } cases[] = {{0xFFFFFFFF, EyeHalf::upper, 0xFFFB}, {0xFFFFFFFF, EyeHalf::lower, 0xFFFF},
                 {0x00010000, EyeHalf::lower, 0x0004}, {0x00000005, EyeHalf::upper, 0x0001}};
    for (const auto& c : cases) {
        ASSERT_EQ(kavrel::brdctl::eye_monitor_register_write(2, 3, c.mode), 0);
        // Drops the seeding write from the log, so the two commands counted below are the
        // selection's own read and write back.
        clear_logs();
        EXPECT_EQ(kavrel::brdctl::select_eye_half(2, c.half), 0);
        const auto commands = reconfig_commands(board, KAVREL_EMU_RECONFIG_EYE_MONITOR);
        ASSERT_EQ(commands.size(), 2u);
        EXPECT_EQ(commands[0].command, 2u);  // the read
        EXPECT_EQ(commands[1].command, 1u);
        EXPECT_EQ(commands[1].offset, 3u);
        EXPECT_EQ(commands[1].data, c.written) << std::hex << c.mode;
    }
}

}  // namespace
