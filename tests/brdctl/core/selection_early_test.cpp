// The earlier board's connection, selection and close (port D becomes the
// current bridge), its fixed identity answers, and the exports it has
// nothing behind: they return 0 and touch neither the library nor a port.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "support/earlier_board.h"
#include "support/same_function.h"

namespace {

using kavrel::test::kPortD;

// Checks that opening board 0 caches its port D as the current bridge, that closing or a refused
// index clears the selection, and that the exports without a function leave everything alone. The
// library context holds the current board and a copy of its bridge handle and index, while the
// board record holds the per-port values and session state; the tests compare the two after each
// step. Closing drops the selection, so tests that need a board again must reopen it. The stub
// tests take a byte copy of the context before the calls and compare it afterwards.
class Selection : public kavrel::test::EarlierBoardTest {};

TEST_F(Selection, SelectingABoardMakesItsPortDTheCurrentBridge) {
    // Starts from a non-zero mode so that the reset to 0 by the open call is visible.
    ctx().spi_transport_mode = 2;
    ASSERT_EQ(KAVREL72BrdCtrl_Open_KAVREL72_Ports(0, 1), 0);
    EXPECT_EQ(ctx().current_board, 0);
    // The context keeps its own signed copy of the handle and index, so it has to be renewed
    // whenever the selection changes.
    EXPECT_EQ(ctx().current_bridge_handle, static_cast<int32_t>(record().ftdi_handle[kPortD]));
    EXPECT_EQ(ctx().current_bridge_index, static_cast<int32_t>(record().ftdi_index[kPortD]));
    // Device indices count from 0, so the fourth port of this board is 3.
    EXPECT_EQ(ctx().current_bridge_index, 3);
    EXPECT_EQ(ctx().spi_transport_mode, 0);
    EXPECT_EQ(record().session_mode, -1);
    // An opened board has 0 here and a closed one -1, while session_mode is -1 in both states.
    EXPECT_EQ(record().dac_stream_active, 0);
}

// A close resets the context and the board's record together; a second close finds no board and
// reports that instead of succeeding.
TEST_F(Selection, ClosingLeavesNoBoardAndNoBridge) {
    for (auto close : {KAVREL72BrdCtrl_Close_Session, KAVREL72BrdCtrl_Close_KVR_Ports}) {
        // Reopens for each name, because the previous round ended without a board.
        ASSERT_EQ(KAVREL72BrdCtrl_Open_KAVREL72_Ports(0, 1), 0);
        EXPECT_EQ(close(), 0);
        EXPECT_EQ(ctx().current_board, -1);
        EXPECT_EQ(ctx().current_bridge_handle, -1);
        EXPECT_EQ(ctx().current_bridge_index, -1);
        EXPECT_EQ(record().session_mode, -1);
        EXPECT_EQ(record().dac_stream_active, -1);
        EXPECT_EQ(close(), KAVREL_NO_BOARD);
    }
    EXPECT_TRUE(kavrel::test::same_function(&KAVREL72BrdCtrl_Close_Session, &KAVREL72BrdCtrl_Close_KVR_Ports));
}

// The board left behind is closed even when the new index is refused, so
// no bridge of it stays current either.
TEST_F(Selection, AnIndexOutsideTheCountLeavesNoBoardAndNoBridge) {
    // The first argument is the index and the second the count: with a count of 1, index 0 alone
    // is accepted.
    EXPECT_EQ(KAVREL72BrdCtrl_Open_KAVREL72_Ports(1, 1), KAVREL_NO_BOARD);
    EXPECT_EQ(ctx().current_board, -1);
    EXPECT_EQ(ctx().current_bridge_handle, -1);
    EXPECT_EQ(ctx().current_bridge_index, -1);
    EXPECT_EQ(record().session_mode, -1);
}

TEST_F(Selection, ConnectionOpensNothingAndCountsOneDevice) {
    // An odd start value shows that the call really stores the count.
    int32_t count = -7;
    // The name matches no board and still succeeds, so it is not looked up; a null second argument
    // is accepted, a null count is not.
    EXPECT_EQ(KAVREL72BrdCtrl_InitKAVREL72_EVM("NOSUCHBD", nullptr, &count), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(KAVREL72BrdCtrl_InitKAVREL72_EVM("NOSUCHBD", nullptr, nullptr), KAVREL_BEYOND_LIMITS);
    EXPECT_EQ(all_written(), std::vector<uint8_t>{});
}

// The two answers differ without a board: the family query reports an error but still stores its
// value, the version query succeeds as before.
TEST_F(Selection, IdentityQueriesAnswerFixedValues) {
    uint8_t family = 0, version = 0;
    EXPECT_EQ(KAVREL72BrdCtrl_Get_Family_ID(&family), 0);
    EXPECT_EQ(family, 3);
    EXPECT_EQ(KAVREL72BrdCtrl_Get_Firmware_version(&version), 0);
    EXPECT_EQ(version, 0xFF);

    ASSERT_EQ(KAVREL72BrdCtrl_Close_Session(), 0);
    // Cleared so that the values seen next must come from the calls after the close.
    family = version = 0;
    EXPECT_EQ(KAVREL72BrdCtrl_Get_Family_ID(&family), KAVREL_NO_DAC_SESSION);
    EXPECT_EQ(family, 3);  // written all the same
    EXPECT_EQ(KAVREL72BrdCtrl_Get_Firmware_version(&version), 0);
    EXPECT_EQ(version, 0xFF);
    // No board is open at this point, so this code also shows that the null check comes before the
    // session check.
    EXPECT_EQ(KAVREL72BrdCtrl_Get_Family_ID(nullptr), KAVREL_BEYOND_LIMITS);
    EXPECT_EQ(KAVREL72BrdCtrl_Get_Firmware_version(nullptr), KAVREL_BEYOND_LIMITS);
}

TEST_F(Selection, DeassertCaptureNeedsABoardOnly) {
    EXPECT_EQ(KAVREL72BrdCtrl_Deassert_Capture(), 0);
    ASSERT_EQ(KAVREL72BrdCtrl_Close_Session(), 0);
    EXPECT_EQ(KAVREL72BrdCtrl_Deassert_Capture(), KAVREL_NO_BOARD);
}

using Stub = std::function<int32_t()>;

class Stubs : public Selection {
protected:
    // Each stub, called as the header declares it, returns 0 and leaves the
    // library's state and every port as they were.
    void expect_untouched(const std::vector<Stub>& stubs) {
        // Comparing raw bytes covers each field of the context, including ones added later,
        // without naming them.
        const auto before = std::make_unique<uint8_t[]>(sizeof(kavrel::brdctl::Context));
        std::memcpy(before.get(), &ctx(), sizeof(kavrel::brdctl::Context));
        for (size_t i = 0; i < stubs.size(); ++i) EXPECT_EQ(stubs[i](), 0) << "stub " << i;
        EXPECT_EQ(std::memcmp(before.get(), &ctx(), sizeof(kavrel::brdctl::Context)), 0);
        // Looks at everything logged so far, so calls a test makes before this helper must not
        // write to a port either.
        EXPECT_EQ(all_written(), std::vector<uint8_t>{});
    }
};

// Static storage lets the captureless lambdas below pass its address; the pattern would change if
// the read stub stored anything.
uint32_t g_register_value = 0xDEADBEEF;
const int32_t g_ignored = 132;

// The signatures differ, so each call is wrapped in a lambda with fixed arguments to fit one list.
const std::vector<Stub> kElevenNames{
    [] { return Altera_Streamer_Based_Config(3); },
    [] { return KAVREL72BrdCtrl_Configure_JESD204B_TestPattern(2); },
    [] { return KAVREL72BrdCtrl_Configure_RX_TestPattern(1); },
    [] { return KAVREL72BrdCtrl_Configure_SERDES_TestPattern(1, 2, 3, 4); },
    [] { return KAVREL72BrdCtrl_Exit_JESD204B_TestPattern(); },
    [] { return KAVREL72BrdCtrl_Exit_SERDES_TestPattern(); },
    [] { return KAVREL72BrdCtrl_FTDI_DevStatus(); },
    [] { return KAVREL72BrdCtrl_Read_Register(0x2000010, &g_register_value, 4); },
    [] { return KAVREL72BrdCtrl_Reset_Board(); },
    [] { return KAVREL72BrdCtrl_Write_Config2(g_ignored, &g_ignored); },
    [] { return KAVREL72BrdCtrl_Write_Register(0x20000, 5, 4); },
};

TEST_F(Stubs, ElevenNamesOfOneFunctionReturn0AndTouchNothing) {
    expect_untouched(kElevenNames);
    EXPECT_EQ(g_register_value, 0xDEADBEEFu);
    using Any = void (*)();
    // A common pointer type makes the differently typed exports comparable; these pointers must
    // not be called, since a call through the wrong type is undefined.
    const Any one = reinterpret_cast<Any>(&KAVREL72BrdCtrl_Reset_Board);
    for (const Any name : {reinterpret_cast<Any>(&Altera_Streamer_Based_Config),
                           reinterpret_cast<Any>(&KAVREL72BrdCtrl_Configure_JESD204B_TestPattern),
                           reinterpret_cast<Any>(&KAVREL72BrdCtrl_Configure_RX_TestPattern),
                           reinterpret_cast<Any>(&KAVREL72BrdCtrl_Configure_SERDES_TestPattern),
                           reinterpret_cast<Any>(&KAVREL72BrdCtrl_Exit_JESD204B_TestPattern),
                           reinterpret_cast<Any>(&KAVREL72BrdCtrl_Exit_SERDES_TestPattern),
                           reinterpret_cast<Any>(&KAVREL72BrdCtrl_FTDI_DevStatus),
                           reinterpret_cast<Any>(&KAVREL72BrdCtrl_Read_Register),
                           reinterpret_cast<Any>(&KAVREL72BrdCtrl_Write_Config2),
                           reinterpret_cast<Any>(&KAVREL72BrdCtrl_Write_Register)})
        EXPECT_TRUE(kavrel::test::same_function(name, one));
}

TEST_F(Stubs, TheTwoNameNoOpTouchesNothing) {
    // Both take no arguments and return a status, so they convert to Stub without a lambda.
    expect_untouched({KAVREL72BrdCtrl_Stop_current_operation, KAVREL72BrdCtrl_write_reconfiguration});
    EXPECT_TRUE(kavrel::test::same_function(&KAVREL72BrdCtrl_Stop_current_operation,
                                            &KAVREL72BrdCtrl_write_reconfiguration));
}

// Without a board they still do nothing and succeed.
TEST_F(Stubs, NeedNoBoard) {
    // Closed before the helper takes its copy, so the changes made by the close are not counted
    // against the stubs.
    ASSERT_EQ(KAVREL72BrdCtrl_Close_Session(), 0);
    expect_untouched(kElevenNames);
}

}  // namespace
