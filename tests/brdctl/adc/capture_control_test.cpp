// Capture start, software trigger, trigger poll and stop as register traffic
// on a virtual board, and how the board's capture engine answers.
#include <gtest/gtest.h>

#include <vector>

#include "adc_session.h"
#include "support/board_library.h"

namespace kavrel::test {
namespace {

// Runs the capture calls against an emulated board and compares the logged register writes, in
// order, with the expected ones. A start reads the firmware information at this address, writes
// 0x20008, plans the capture, then writes the trigger word to 0x420004 and the size field to
// 0x420000. The software trigger and the status poll build on the trigger word that the start left
// in the record, so they belong after it. Stop needs neither the record nor a current board.
constexpr uint32_t kFirmwareInformation = 0x2000014;

// Opens a board and loads the console session into its record, so a test can change single fields
// and then start.
class CaptureControl : public BoardLibraryTest {
protected:
    void SetUp() override {
        BoardLibraryTest::SetUp();
        board_ = plug_and_open();
        console_session(record());
    }
    // The defaults ask for 262144 samples (0x40000) in mode 2, which waits for the software
    // trigger.
    int32_t start(uint32_t samples = 262144, int32_t mode = 2, uint8_t flags = 0) {
        return KAVREL72BrdCtrl_Start_ADC_to_DDR(samples, nullptr, mode, flags);
    }
    int32_t busy() {
        // Starts at a value the poll does not return, so an output left unwritten is noticed. The
        // check is an EXPECT because an ASSERT cannot be used in a function that returns a value.
        int32_t state = -1;
        EXPECT_EQ(KAVREL72BrdCtrl_Check_ADC_Busy(&state), 0);
        return state;
    }
    std::vector<RegisterWrite> writes_after_start() {
        const auto all = register_writes(board_);
        // Needs at least one logged write, so tests assert a successful start before calling this.
        return {all.begin() + 1, all.end()};  // after 0x20008 <- 0
    }

    int board_ = -1;
};

TEST_F(CaptureControl, ConsoleStartArmsForTheSoftwareTrigger) {
    ASSERT_EQ(start(), 0);
    const auto log = access_log(board_);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0].address, kFirmwareInformation);  // read first
    EXPECT_EQ(log[0].write, 0);
    // 0x40008 is the size 0x40000 with bit 3, which is set while transceivers are in use. The
    // trigger word 0x80 goes into the record, but the register gets 0, so nothing can fire yet.
    EXPECT_EQ(register_writes(board_),
              (std::vector<RegisterWrite>{{0x20008, 0}, {0x420004, 0}, {0x420000, 0x40008}}));
    EXPECT_EQ(record().trigger_control_word, 0x80u);
    EXPECT_EQ(record().trigger_mode, 2);
    EXPECT_EQ(record().requested_samples, 262144u);
    EXPECT_EQ(record().capture_words, 262144u);
    EXPECT_EQ(record().chunk_words, 262144u);
    EXPECT_EQ(record().active_entries, 8u);
    EXPECT_EQ(setting(board_, "capture_armed"), 1);
    EXPECT_EQ(setting(board_, "capture_size_words"), 0x40000);
}

TEST_F(CaptureControl, WithoutTransceiversTheTransceiverControlIsWrittenFirst) {
    record().transceivermode = 0;
    ASSERT_EQ(start(), 0);
    // With transceivers off, 0x20000 is written ahead of everything else and the size field lacks
    // bit 3.
    EXPECT_EQ(register_writes(board_),
              (std::vector<RegisterWrite>{{0x20000, 4}, {0x20008, 0}, {0x420004, 0}, {0x420000, 0x40000}}));
}

TEST_F(CaptureControl, FirmwareType7DoublesTheSizeField) {
    kavrel_emu_set(board_, "firmware_type", 7);
    ASSERT_EQ(start(), 0);
    // 262144 doubled is 524288; bit 3 is added after the doubling.
    EXPECT_EQ(register_writes(board_).back(), (RegisterWrite{0x420000, 524288 | 8}));
}

TEST_F(CaptureControl, ImmediateModeStartsAtOnce) {
    ASSERT_EQ(start(262144, 0), 0);
    // Mode 0 sets bit 0 in the size field, which starts the capture with the arming write itself:
    // 0x40000, 8 and 1 give 0x40009.
    EXPECT_EQ(writes_after_start(), (std::vector<RegisterWrite>{{0x420004, 8}, {0x420000, 0x40009}}));
    EXPECT_EQ(record().trigger_control_word, 8u);
    EXPECT_EQ(busy(), 8);
}

TEST_F(CaptureControl, HardwareModeEnablesTheTriggerInput) {
    // 0x25 is cut to its low five bits, 0x05, and moved up by 12 to 0x5000. Without the cut, bit 5
    // would land on bit 17, where the input polarity goes.
    record().triggeroutputdefaultstate = 0x25;  // bit 5 is not part of the default state
    record().triggerinputpolarityselection = 1;
    ASSERT_EQ(start(262144, 1, 0xFB), 0);  // flag bits 0..6 only; bit 2 would be the software trigger
    EXPECT_EQ(writes_after_start(),
              (std::vector<RegisterWrite>{{0x420004, 0x2507B}, {0x420000, 0x40008}, {0x420004, 0x250FB}}));
    EXPECT_EQ(record().trigger_control_word, 0x250FBu);
    EXPECT_EQ(KAVREL72BrdCtrl_Write_Config2(132, nullptr), 0);  // not mode 2: nothing written
    EXPECT_EQ(register_writes(board_).size(), 4u);
    EXPECT_EQ(busy(), 0);
    kavrel_emu_set(board_, "hardware_trigger", 1);
    EXPECT_EQ(busy(), 8);
}

TEST_F(CaptureControl, MasterSlaveVariantPulsesTheSysrefTrigger) {
    record().sysrefbasedmasterslavetrigger = 1;  // sysrefbasedtrigger 169 has bit 5
    ASSERT_EQ(start(262144, 2), 0);
    EXPECT_EQ(record().sysrefbasedtrigger, 171u);  // bit 1 set for mode 2
    // 171 is 0xAB and fills bits 8 to 15, so t is 0xAB88. The register first gets 0x8B08, with
    // bits 7 and 13 low, and then 0xAB88, which gives both bits a rising edge.
    const uint32_t t = 0x80 | 171 * 256 | 0x88;
    EXPECT_EQ(writes_after_start(), (std::vector<RegisterWrite>{{0x420004, 0},
                                                                 {0x420000, 0x40008},
                                                                 {0x420004, t & ~0x2080u},
                                                                 {0x420004, t | 0x2080}}));
    EXPECT_EQ(record().trigger_control_word, t | 0x2080);

    // Its software trigger raises bit 10.
    kavrel_emu_access_clear(board_);
    EXPECT_EQ(busy(), 0);
    ASSERT_EQ(KAVREL72BrdCtrl_Write_Config2(0, nullptr), 0);
    const auto w = register_writes(board_);
    // Looks at the last two writes: bit 10 low and then high, 0xAB88 followed by 0xAF88, with the
    // other bits held.
    EXPECT_EQ(std::vector<RegisterWrite>(w.end() - 2, w.end()),
              (std::vector<RegisterWrite>{{0x420004, (t | 0x2080) & ~0x400u}, {0x420004, t | 0x2080 | 0x400}}));
    EXPECT_EQ(busy(), 8);

    record().sysrefbasedtrigger = 0x0B;  // without bit 5 the sysref value stays out
    ASSERT_EQ(start(262144, 1), 0);
    EXPECT_EQ(record().sysrefbasedtrigger, 0x0Bu);
    // What remains is 0x2080: bits 7 and 13 without a sysref part.
    EXPECT_EQ(record().trigger_control_word, 0x80u | 0x2080);
}

TEST_F(CaptureControl, SoftwareTriggerAddsThePulseWidth) {
    ASSERT_EQ(start(), 0);
    EXPECT_EQ(busy(), 0);
    ASSERT_EQ(KAVREL72BrdCtrl_Write_Config2(132, nullptr), 0);
    // The width is stored as one less than its value from bit 18 up: 31 shifted by 18 is 0x7C0000.
    // The low byte 0x8C joins the recorded 0x80, the argument 132 (0x84) and bit 3. The record
    // keeps the width but not the bits of this one trigger.
    EXPECT_EQ(register_writes(board_).back(), (RegisterWrite{0x420004, 0x7C008C}));
    EXPECT_EQ(record().trigger_control_word, 0x7C0080u);

    // The poll reports 8 and acknowledges: the status byte and bit 10 cleared, then bit 3 set.
    kavrel_emu_access_clear(board_);
    EXPECT_EQ(busy(), 8);
    // The width bits stay in place during the acknowledgement; the low byte goes to 0 and then to
    // 8.
    EXPECT_EQ(register_writes(board_),
              (std::vector<RegisterWrite>{{0x420004, 0x7C0008 & ~0x8u}, {0x420004, 0x7C0008}}));

    record().triggeroutputpulsewidth = 0;
    ASSERT_EQ(start(), 0);
    ASSERT_EQ(KAVREL72BrdCtrl_Write_Config2(132, nullptr), 0);
    // A width of 0 adds nothing, rather than wrapping around to a huge value through the
    // subtraction of one.
    EXPECT_EQ(register_writes(board_).back(), (RegisterWrite{0x420004, 0x8C}));
}

TEST_F(CaptureControl, IgnoredSoftwareTriggerNeverFires) {
    kavrel_emu_set(board_, "software_trigger_ignored", 1);
    ASSERT_EQ(start(), 0);
    ASSERT_EQ(KAVREL72BrdCtrl_Write_Config2(132, nullptr), 0);
    // The trigger call reports success because its write went through; whether the capture ran is
    // known only from the poll.
    EXPECT_EQ(busy(), 0);
}

TEST_F(CaptureControl, StopEndsTheCapture) {
    ASSERT_EQ(start(), 0);
    EXPECT_EQ(KAVREL72BrdCtrl_Stop_current_operation(), 0);
    EXPECT_EQ(register_writes(board_).back(), (RegisterWrite{0x908000, 0x40}));
    EXPECT_EQ(setting(board_, "capture_armed"), 0);
    // After a stop the trigger is still written without error, but no capture is armed to answer
    // it, so the poll stays at 0.
    ASSERT_EQ(KAVREL72BrdCtrl_Write_Config2(132, nullptr), 0);
    EXPECT_EQ(busy(), 0);
}

TEST_F(CaptureControl, TooLargeArmsNothing) {
    // The size is refused after the first register write and after the request is recorded, but
    // before the trigger word and the size field are written.
    EXPECT_EQ(static_cast<uint32_t>(start(0xFFFFFFFF)), 0x7C080000u);
    EXPECT_EQ(register_writes(board_), (std::vector<RegisterWrite>{{0x20008, 0}}));
    EXPECT_EQ(record().requested_samples, 0xFFFFFFFFu);
    EXPECT_EQ(setting(board_, "capture_armed"), 0);
}

TEST_F(CaptureControl, FailingAccessesEndTheStart) {
    // The firmware type decides the size field: a failed read of it must not
    // arm a capture sized for type 0.
    kavrel_emu_fault(board_, "register_read", 0, 1);
    EXPECT_EQ(start(), HOSTLINK_READ_FAILED);
    EXPECT_TRUE(register_writes(board_).empty());
    EXPECT_EQ(setting(board_, "capture_armed"), 0);

    kavrel_emu_access_clear(board_);
    // Two writes pass and the third fails: 0x20008 and 0x420004 go through, 0x420000 does not.
    kavrel_emu_fault(board_, "register_write", 2, 1);  // the arming write
    record().cycle_index = 3;
    EXPECT_EQ(start(1), HOSTLINK_WRITE_FAILED);
    EXPECT_EQ(register_writes(board_).size(), 2u);
    // A request for one sample is planned as 32768 words. The plan and the reset cycle index are
    // stored before the arming write, so they remain after its failure.
    EXPECT_EQ(record().capture_words, 32768u);  // the plan is in place
    EXPECT_EQ(record().cycle_index, 0u);

    kavrel_emu_fault(board_, "register_read", 0, 1);
    int32_t state = -1;
    EXPECT_EQ(KAVREL72BrdCtrl_Check_ADC_Busy(&state), HOSTLINK_READ_FAILED);
    // The poll clears the caller's value before it reads the board, so a failed read does not
    // leave the old number in it.
    EXPECT_EQ(state, 0);
}

TEST_F(CaptureControl, UnsizableSessionsChangeNothing) {
    // Without channels there is nothing to plan, and the start gives up before its first board
    // access and before it records the request, unlike a start that is merely too large.
    record().numberofchannels = 0;
    EXPECT_EQ(start(), KAVREL_BEYOND_LIMITS);
    EXPECT_TRUE(access_log(board_).empty());
    EXPECT_EQ(record().requested_samples, 0u);
    EXPECT_EQ(KAVREL72BrdCtrl_Check_ADC_Busy(nullptr), KAVREL_BEYOND_LIMITS);
}

TEST_F(CaptureControl, NeedACurrentBoardExceptStop) {
    ctx().current_board = brdctl::kNoBoard;
    int32_t state = -1;
    EXPECT_EQ(start(), KAVREL_NO_BOARD);
    EXPECT_EQ(KAVREL72BrdCtrl_Write_Config2(132, nullptr), KAVREL_NO_BOARD);
    EXPECT_EQ(KAVREL72BrdCtrl_Check_ADC_Busy(&state), KAVREL_NO_BOARD);
    EXPECT_TRUE(access_log(board_).empty());
    // Stop goes to the open board without asking for a current one, so it still works when the
    // other calls are refused.
    EXPECT_EQ(KAVREL72BrdCtrl_Stop_current_operation(), 0);
    EXPECT_EQ(register_writes(board_), (std::vector<RegisterWrite>{{0x908000, 0x40}}));
}

}  // namespace
}  // namespace kavrel::test
