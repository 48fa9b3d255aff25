// Register exports, firmware load and board reset.
#include <vector>

#include "kavrel/brdctl.h"
#include "support/board_library.h"
#include "support/same_function.h"
#include "support/temp_file.h"

namespace {

using kavrel::test::access_log;
using kavrel::test::BoardLibraryTest;
using kavrel::test::register_writes;
using kavrel::test::RegisterWrite;
using kavrel::test::setting;

using ReadFn = int32_t (*)(uint32_t, uint32_t*, int32_t);
using WriteFn = int32_t (*)(uint32_t, uint32_t, int32_t);

// Drives the register exports, the firmware download and the board reset on an emulated board, and
// checks the return codes together with what the emulator recorded. The exports take no board
// argument, so the fixture keeps the emulator's index of the board it opened and uses it to read
// the logs, preset registers and arm faults. The parameterised suites run one body over a table of
// byte counts or session settings. Log and fault state belongs to the board, so a test clears the
// log or arms a fault just before the call it is about.
class Registers : public BoardLibraryTest {
protected:
    void SetUp() override {
        BoardLibraryTest::SetUp();
        board = plug_and_open();
    }
    int board = -1;
};

// The two names of each pair have to be one function and not merely behave alike; the
// parameterised tests below still call both.
TEST_F(Registers, AliasesAreOneFunction) {
    EXPECT_TRUE(kavrel::test::same_function(&KAVREL72BrdCtrl_Read_Register, &KAVREL72BrdCtrl_Read_Register_FX3));
    EXPECT_TRUE(kavrel::test::same_function(&KAVREL72BrdCtrl_Write_Register, &KAVREL72BrdCtrl_Write_Register_FX3));
}

// A write of n bytes sends the n most significant bytes of the value.
struct WriteCase {
    int32_t bytes;
    uint32_t sent;    // data stage, most significant byte first, zero-padded
    uint32_t stored;  // register afterwards, starting from 0xAAAAAAAA
};

class RegisterWrites : public Registers, public ::testing::WithParamInterface<WriteCase> {};

// With 2 bytes, 0x11223344 goes out as 0x11220000 and the register ends as 0x1122AAAA: the low
// half keeps the preset.
TEST_P(RegisterWrites, SendMostSignificantBytesFirst) {
    const auto& c = GetParam();
    for (WriteFn write : {&KAVREL72BrdCtrl_Write_Register, &KAVREL72BrdCtrl_Write_Register_FX3}) {
        // A full four-byte preset gives each untouched byte a known value, AA, which a partial
        // write must leave alone.
        ASSERT_EQ(write(0x420000, 0xAAAAAAAA, 4), 0);
        // Drops the preset from the log; otherwise the size check below would count two accesses.
        kavrel_emu_access_clear(board);
        ASSERT_EQ(write(0x420000, 0x11223344, c.bytes), 0);
        const auto log = access_log(board);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].address, 0x420000u);
        EXPECT_EQ(log[0].length, static_cast<uint32_t>(c.bytes));
        EXPECT_EQ(log[0].value, c.sent);
        uint32_t stored = 0;
        // Looks into the register through the emulator, so a mistake in the library's own read
        // cannot hide one in its write.
        kavrel_emu_register(board, 0x420000, &stored);
        EXPECT_EQ(stored, c.stored);
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, RegisterWrites,
                         ::testing::Values(WriteCase{1, 0x11000000, 0x11AAAAAA}, WriteCase{2, 0x11220000, 0x1122AAAA},
                                           WriteCase{3, 0x11223300, 0x112233AA}, WriteCase{4, 0x11223344, 0x11223344}));

struct ReadCase {
    int32_t bytes;
    uint32_t value;
};

class RegisterReads : public Registers, public ::testing::WithParamInterface<ReadCase> {};

// A short read also clears the bytes it did not fetch: with 3 bytes, 0xFFFFFFFF becomes 0x11223300
// and not 0x112233FF.
TEST_P(RegisterReads, FillFromTheMostSignificantByteDown) {
    ASSERT_EQ(KAVREL72BrdCtrl_Write_Register(0x420004, 0x11223344, 4), 0);
    for (ReadFn read : {&KAVREL72BrdCtrl_Read_Register, &KAVREL72BrdCtrl_Read_Register_FX3}) {
        uint32_t value = 0xFFFFFFFF;
        ASSERT_EQ(read(0x420004, &value, GetParam().bytes), 0);
        EXPECT_EQ(value, GetParam().value);
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, RegisterReads,
                         ::testing::Values(ReadCase{1, 0x11000000}, ReadCase{2, 0x11220000}, ReadCase{3, 0x11223300},
                                           ReadCase{4, 0x11223344}));

// The 32-bit address is split over the control request: 0x420010 gives value 0x0042 (upper half)
// and index 0x0010 (lower half).
TEST_F(Registers, ValueOneTravelsAsThreeZerosAndAOne) {
    ASSERT_EQ(KAVREL72BrdCtrl_Write_Register(0x420010, 1, 4), 0);
    kavrel_emu_control c{};
    // The newest transfer sits at count - 1, so this needs the write above to have produced at
    // least one.
    kavrel_emu_control_at(board, kavrel_emu_control_count(board) - 1, &c);
    EXPECT_EQ(c.request, 0xBA);
    EXPECT_EQ(c.value, 0x0042);
    EXPECT_EQ(c.index, 0x0010);
    EXPECT_EQ(std::vector<uint8_t>(c.data, c.data + 4), (std::vector<uint8_t>{0, 0, 0, 1}));
    uint32_t value = 0;
    // 258 is 0x00000102, with two different non-zero bytes: if just one direction reversed the
    // order, 0x02010000 would come back.
    ASSERT_EQ(KAVREL72BrdCtrl_Write_Register(0x420010, 258, 4), 0);
    ASSERT_EQ(KAVREL72BrdCtrl_Read_Register(0x420010, &value, 4), 0);
    EXPECT_EQ(value, 258u);
}

TEST_F(Registers, ByteCountsOutsideOneToFourAreRefusedWithoutATransfer) {
    uint32_t value = 5;
    // Zero, one past the largest count, and a negative count that would be huge if taken as
    // unsigned.
    for (int32_t bytes : {0, 5, -1}) {
        EXPECT_EQ(KAVREL72BrdCtrl_Write_Register(0x420000, 1, bytes), KAVREL_BEYOND_LIMITS);
        EXPECT_EQ(KAVREL72BrdCtrl_Read_Register(0x420000, &value, bytes), KAVREL_BEYOND_LIMITS);
    }
    EXPECT_EQ(KAVREL72BrdCtrl_Read_Register(0x420000, nullptr, 4), KAVREL_BEYOND_LIMITS);
    EXPECT_EQ(value, 5u);
    // The count covers the refused writes as well as the reads, the null one included.
    EXPECT_EQ(kavrel_emu_control_count(board), 0u);
}

// On failure the caller's variable is overwritten with 0, so its earlier content cannot serve as a
// fallback.
TEST_F(Registers, FailedReadStillWritesTheValue) {
    kavrel_emu_fault(board, "register_read", 0, 1);
    uint32_t value = 0xFFFFFFFF;
    EXPECT_EQ(KAVREL72BrdCtrl_Read_Register(0x2000010, &value, 4), HOSTLINK_READ_FAILED);
    EXPECT_EQ(value, 0u);
    kavrel_emu_fault(board, "register_write", 0, 1);
    EXPECT_EQ(KAVREL72BrdCtrl_Write_Register(0x420000, 1, 4), HOSTLINK_WRITE_FAILED);
}

// Register access does not look at the current board, which is why a board reset can still pulse
// without one.
TEST_F(Registers, RegistersNeedNoCurrentBoard) {
    ctx().current_board = kavrel::brdctl::kNoBoard;
    uint32_t value = 0;
    EXPECT_EQ(KAVREL72BrdCtrl_Write_Register(0x420000, 7, 4), 0);
    EXPECT_EQ(KAVREL72BrdCtrl_Read_Register(0x420000, &value, 4), 0);
    EXPECT_EQ(value, 7u);
}

// Success is a non-zero code here, so callers must compare with it and not test for 0.
TEST_F(Registers, FirmwareLoadReportsTwentyOrTheDownloadCode) {
    kavrel::test::TempDir dir;
    const auto path = dir.write("image.rbf", kavrel::test::patterned_bytes(70000));
    EXPECT_EQ(KAVREL72BrdCtrl_Load_Firmware(path.c_str()), KAVREL_FIRMWARE_LOADED);
    EXPECT_EQ(setting(board, "fpga_configured"), 1);
    // 100 polls outlast the download's wait for the done signal, so a file that loaded a moment
    // ago now fails.
    kavrel_emu_set(board, "fpga_done_after_polls", 100);
    EXPECT_EQ(KAVREL72BrdCtrl_Load_Firmware(path.c_str()), HOSTLINK_FPGA_NOT_DONE);
    EXPECT_EQ(KAVREL72BrdCtrl_Load_Firmware((dir.path() / "missing").c_str()), HOSTLINK_FILE_ERROR);
}

const std::vector<RegisterWrite> kResetPulse{{0x02000000, 1}, {0x02000000, 0}};

struct ResetCase {
    int32_t current_board;
    int32_t ipselection;
    int32_t leddebug;
    bool led_write;
};

class BoardReset : public Registers, public ::testing::WithParamInterface<ResetCase> {};

// The LED write follows the pulse only when a board is current, its ipselection is 0 and its
// leddebug is 1; the pulse itself is unconditional.
TEST_P(BoardReset, PulsesAndSetsTheLedWhenTheSessionAsks) {
    const auto& c = GetParam();
    // Record 0 is filled even for the case with current_board -1, which shows that the missing
    // selection, not the settings, suppresses the LED write.
    record(0).ipselection = c.ipselection;
    record(0).leddebug = c.leddebug;
    ctx().current_board = c.current_board;
    EXPECT_EQ(KAVREL72BrdCtrl_Reset_Board(), 0);
    auto expected = kResetPulse;
    if (c.led_write) expected.push_back({0x420010, 1});
    EXPECT_EQ(register_writes(board), expected);
    EXPECT_EQ(setting(board, "board_resets"), 1);
}

INSTANTIATE_TEST_SUITE_P(Sessions, BoardReset,
                         ::testing::Values(ResetCase{0, 0, 1, true}, ResetCase{0, 1, 1, false},
                                           ResetCase{0, 0, 0, false}, ResetCase{-1, 0, 1, false}));

// A plain test on the parameterised fixture: it has no parameter of its own, so it must not call
// GetParam.
TEST_F(BoardReset, FailureAtTheSecondWriteLeavesTheResetHigh) {
    // Lets one write pass and fails the next: the 1 reaches the reset register, the 0 does not.
    kavrel_emu_fault(board, "register_write", 1, 1);
    EXPECT_EQ(KAVREL72BrdCtrl_Reset_Board(), HOSTLINK_WRITE_FAILED);
    uint32_t reset = 0;
    kavrel_emu_register(board, 0x02000000, &reset);
    EXPECT_EQ(reset, 1u);
}

// Index 0 is a real board index, unlike kNoBoard, so code that checks for a current board finds
// one in this state.
TEST_F(Registers, LibraryLoadsWithBoardZeroCurrent) {
    EXPECT_EQ(ctx().current_board, 0);
    EXPECT_EQ(ctx().side_channel_select, 0);
    EXPECT_EQ(ctx().fx3_device_index, 0);
    EXPECT_EQ(record(99).session_mode, 0);
}

}  // namespace
