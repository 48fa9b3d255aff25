// The code-error counters: start, stop and read-out.
#include <vector>

#include "diag_fixture.h"
#include "brdctl/diag/diag_state.h"
#include "kavrel/brdctl.h"

namespace {

using namespace kavrel::test;

// Each test gets a freshly opened board and drives the exported start, stop and read-out calls,
// then compares the accesses or register values the board saw. Start saves the word at 0x420004 in
// the library's diagnostic state and stop writes it back, so the tests of that pair depend on call
// order and on the state at load.
class CodeErrorCounters : public DiagTest {
protected:
    void SetUp() override {
        DiagTest::SetUp();
        // These settings feed the expected words: 14 turns up at 0x80018, while channels and lanes
        // enter only the capture length.
        record().numberofchannels = 2;
        record().jesdipcore_l = 4;
        record().jesdipcore_n = 14;
    }
    // Seeds both registers through the library, then clears the logs so that the seeding does not
    // show up in the expected accesses. It writes registers itself, so call it before arming a
    // write fault.
    void registers(uint32_t capture, uint32_t trigger) {
        ASSERT_EQ(KAVREL72BrdCtrl_Write_Register(0x420000, capture, 4), 0);
        ASSERT_EQ(KAVREL72BrdCtrl_Write_Register(0x420004, trigger, 4), 0);
        clear_logs();
    }
    // The fixed 0x11 and 0x22 are markers that can be recognised in the write list: 0x22 goes to
    // 0x80004, 0x11 to 0x80000 as the last write.
    int32_t start(int32_t length, std::vector<int32_t> lanes, int32_t repeat, int32_t capture_mode) {
        return KAVREL72BrdCtrl_CER_Start_Function(0x11, length, lanes.data(), static_cast<int32_t>(lanes.size()), 0,
                                                  0x22, repeat, capture_mode);
    }
    // Asks the emulator directly, so looking at a register adds nothing to the access log that a
    // test checks afterwards.
    uint32_t reg(uint32_t address) {
        uint32_t v = 0;
        kavrel_emu_register(board, address, &v);
        return v;
    }
};

TEST_F(CodeErrorCounters, StartWithoutCaptureInOrder) {
    registers(0x12345678, 0xABCD);
    // The repeat of 9 must leave no trace without capture: 0x80014 gets 0. The word at 0x420000 is
    // read and modified, keeping its upper digits while the final 8 becomes 0.
    ASSERT_EQ(start(6, {5, 6}, 9, 0), 0);
    EXPECT_EQ(register_writes(board),
              (std::vector<RegisterWrite>{{0x80008, 1},  // length 6 >> 2
                                          {0x80100, 5},
                                          {0x80200, 6},
                                          {0x80004, 0x22},
                                          {0x80018, 14},
                                          {0x80014, 0},
                                          {0x420000, 0x12345670},
                                          {0x440030, 1},
                                          {0x80000, 0x11}}));
    EXPECT_EQ(read_addresses(board), (std::vector<uint32_t>{0x420004, 0x420000}));
}

TEST_F(CodeErrorCounters, NoLanesAndALengthShiftedUnsigned) {
    // -4 is 0xFFFFFFFC as unsigned, and shifted right by 2 gives 0x3FFFFFFF; a sign-keeping shift
    // would give 0xFFFFFFFF.
    ASSERT_EQ(start(-4, {}, 0, 0), 0);
    EXPECT_EQ(reg(0x80008), 0x3FFFFFFFu);
    for (const auto& w : register_writes(board))  // no lane settings without lanes
        EXPECT_FALSE(w.address >= 0x80100 && w.address <= 0x80800) << std::hex << w.address;
}

struct CaptureCase {
    int32_t repeat, channels, length;
    uint32_t lanes;
    uint32_t repeat_word, capture;
};

// c = (repeat + 1) x channels x length x 8 / lanes, in 512-word steps: up,
// or down where up would pass 0x80000000.
TEST_F(CodeErrorCounters, CaptureModeLengths) {
    // First row: 1 x 2 x 100 x 8 / 4 = 400, so 512. Fourth: 0x0FFFFFC1 x 8 = 0x7FFFFE08 rounds up
    // to exactly 0x80000000. Fifth: 0x80000008 ends one step below the limit. The repeat word is
    // repeat + 0x80000001 in 32 bits, hence 0 for 0x7FFFFFFF.
    const CaptureCase cases[] = {
        {0, 2, 100, 4, 0x80000001, 512},          // 400 rounds up
        {0, 2, 256, 4, 0x80000001, 1024},         // a multiple stays
        {2, 1, 64, 3, 0x80000003, 512},           // 512 exactly
        {0, 1, 0x0FFFFFC1, 1, 0x80000001, 0x80000000},  // up to the limit itself
        {0, 1, 0x10000001, 1, 0x80000001, 0x7FFFFE00},  // past it: down
        {0x7FFFFFFF, 1, 1, 1, 0x00000000, 0},     // repeat + 1 wraps
    };
    for (const auto& c : cases) {
        record().numberofchannels = c.channels;
        record().jesdipcore_l = c.lanes;
        registers(0xFFFF, 0);
        // The lane list is empty here, so the divisor can only come from the board record.
        ASSERT_EQ(start(c.length, {}, c.repeat, 1), 0);
        EXPECT_EQ(reg(0x80014), c.repeat_word) << c.length;
        EXPECT_EQ(reg(0x420000), c.capture) << c.length;
        const auto writes = register_writes(board);
        // Two more writes follow the capture length, which replaces the seeded 0xFFFF whole; that
        // is why 0x420000 is not read in this mode.
        EXPECT_EQ(writes[writes.size() - 3], (RegisterWrite{0x420000, c.capture}));
        EXPECT_EQ(read_addresses(board), std::vector<uint32_t>{0x420004});
    }
}

TEST_F(CodeErrorCounters, RefusedBeforeAnyAccess) {
    const std::vector<int32_t> nine(9, 1);
    EXPECT_EQ(KAVREL72BrdCtrl_CER_Start_Function(1, 4, nine.data(), 9, 0, 0, 0, 0), KAVREL_BEYOND_LIMITS);
    EXPECT_EQ(KAVREL72BrdCtrl_CER_Start_Function(1, 4, nine.data(), -1, 0, 0, 0, 0), KAVREL_BEYOND_LIMITS);
    EXPECT_EQ(KAVREL72BrdCtrl_CER_Start_Function(1, 4, nullptr, 2, 0, 0, 0, 0), KAVREL_BEYOND_LIMITS);
    record().jesdipcore_l = 0;
    EXPECT_EQ(start(4, {}, 0, 1), KAVREL_BEYOND_LIMITS);  // nothing to divide by
    int32_t counts[9] = {}, total = 0;
    EXPECT_EQ(KAVREL72BrdCtrl_CER_ReadErrorCount_Function(counts, 9, &total), KAVREL_BEYOND_LIMITS);
    EXPECT_EQ(KAVREL72BrdCtrl_CER_ReadErrorCount_Function(nullptr, 1, &total), KAVREL_BEYOND_LIMITS);
    // The total is required even when no lane counts are asked for.
    EXPECT_EQ(KAVREL72BrdCtrl_CER_ReadErrorCount_Function(counts, 0, nullptr), KAVREL_BEYOND_LIMITS);
    ctx().current_board = kavrel::brdctl::kNoBoard;
    EXPECT_EQ(start(4, {}, 0, 0), KAVREL_NO_BOARD);
    EXPECT_TRUE(access_log(board).empty());
    // A refused start must not touch the saved word either, or a later stop would write back
    // something no start had found.
    EXPECT_EQ(kavrel::brdctl::diag_state().saved_trigger_control, 0u);
}

TEST_F(CodeErrorCounters, PlainCountingNeedsNoLanes) {
    record().jesdipcore_l = 0;
    EXPECT_EQ(start(4, {}, 0, 0), 0);
}

TEST_F(CodeErrorCounters, StopRestoresWhatTheLastStartFound) {
    registers(0xFF, 0x1234);
    ASSERT_EQ(start(4, {1}, 0, 0), 0);
    // Changes both registers after the start to tell the sources apart: stop takes 0x420004 from
    // the saved 0x1234, but works on the live 0xAB at 0x420000, giving 0xA0.
    registers(0xAB, 0x9999);
    ASSERT_EQ(KAVREL72BrdCtrl_CER_Stop_Function(), 0);
    EXPECT_EQ(register_writes(board), (std::vector<RegisterWrite>{
                                          {0x80000, 0}, {0x440030, 0}, {0x420000, 0xA0}, {0x420004, 0x1234}}));
    EXPECT_EQ(read_addresses(board), std::vector<uint32_t>{0x420000});
}

TEST_F(CodeErrorCounters, StopWithoutStartWritesZero) {
    registers(0xFF, 0x1234);
    ASSERT_EQ(KAVREL72BrdCtrl_CER_Stop_Function(), 0);
    EXPECT_EQ(reg(0x420004), 0u);
}

// A start failing after its first read keeps the value it saved; one failing
// at that read saves nothing.
TEST_F(CodeErrorCounters, FailedStartKeepsTheSavedValue) {
    registers(0, 0x4321);
    // Lets one write through and fails the next, by which time the start has already saved 0x4321.
    ASSERT_EQ(kavrel_emu_fault(board, "register_write", 1, 1), 0);
    EXPECT_EQ(start(4, {1, 2}, 0, 0), HOSTLINK_WRITE_FAILED);
    EXPECT_EQ(register_writes(board).size(), 1u);
    registers(0, 0x7777);
    // Now the very first read fails, so 0x7777 is never saved and the stop below still restores
    // 0x4321.
    ASSERT_EQ(kavrel_emu_fault(board, "register_read", 0, 1), 0);
    EXPECT_EQ(start(4, {1, 2}, 0, 0), HOSTLINK_READ_FAILED);
    EXPECT_TRUE(register_writes(board).empty());
    ASSERT_EQ(KAVREL72BrdCtrl_CER_Stop_Function(), 0);
    EXPECT_EQ(reg(0x420004), 0x4321u);
}

TEST_F(CodeErrorCounters, ReadsLanesThenTheTotal) {
    set("cer_lane0_errors", 3);
    set("cer_lane1_errors", 0);
    set("cer_lane2_errors", 40);
    set("cer_lane7_errors", 1000);
    ASSERT_EQ(start(4, {}, 0, 0), 0);
    clear_logs();
    // One entry more than requested, to show that the read-out stops after three lanes.
    int32_t counts[4] = {-1, -1, -1, -1}, total = -1;
    ASSERT_EQ(KAVREL72BrdCtrl_CER_ReadErrorCount_Function(counts, 3, &total), 0);
    EXPECT_EQ(read_addresses(board), (std::vector<uint32_t>{0x80104, 0x80204, 0x80304, 0x8000C, 0x80010}));
    EXPECT_EQ(std::vector<int32_t>(counts, counts + 4), (std::vector<int32_t>{3, 0, 40, -1}));
    // 3 + 0 + 40 + 1000: the total comes from its own two words and includes lane 7, which was not
    // requested.
    EXPECT_EQ(total, 1043);
}

TEST_F(CodeErrorCounters, FailedReadsKeepWhatArrived) {
    set("cer_lane0_errors", 3);
    set("cer_lane1_errors", 4);
    ASSERT_EQ(start(4, {}, 0, 0), 0);
    int32_t counts[2] = {-1, -1}, total = -1;
    ASSERT_EQ(kavrel_emu_fault(board, "register_read", 1, 1), 0);
    EXPECT_EQ(KAVREL72BrdCtrl_CER_ReadErrorCount_Function(counts, 2, &total), HOSTLINK_READ_FAILED);
    EXPECT_EQ(counts[0], 3);
    EXPECT_EQ(counts[1], -1);
    // The total is stored only after its second word was read too.
    ASSERT_EQ(kavrel_emu_fault(board, "register_read", 3, 1), 0);
    EXPECT_EQ(KAVREL72BrdCtrl_CER_ReadErrorCount_Function(counts, 2, &total), HOSTLINK_READ_FAILED);
    EXPECT_EQ(counts[1], 4);
    EXPECT_EQ(total, -1);
}

TEST_F(CodeErrorCounters, StopAndReadNeedNoCurrentBoard) {
    ctx().current_board = kavrel::brdctl::kNoBoard;
    int32_t total = -1;
    EXPECT_EQ(KAVREL72BrdCtrl_CER_Stop_Function(), 0);
    // A null count array is accepted when the lane count is 0.
    EXPECT_EQ(KAVREL72BrdCtrl_CER_ReadErrorCount_Function(nullptr, 0, &total), 0);
    EXPECT_EQ(total, 0);
}

}  // namespace
