// Connection to the FX3 by serial, selection, close and the queries; and a
// whole host session over two boards.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/discovered_board.h"
#include "support/same_function.h"

namespace {

using kavrel::test::BoardLibraryTest;
using kavrel::test::discover;
using kavrel::test::ftdi_written;
using kavrel::test::kSideChannelPort;
using kavrel::test::setting;

// Fixture for tests that reach an FX3 by serial. Each test plugs emulated boards, connects through
// init and then asks open_family which device is open. Giving the boards different family numbers
// lets that answer show that the right device was opened, which a status of 0 alone would not.
class Connection : public BoardLibraryTest {
protected:
    // A revision-D board whose FX3 reports `fx3_serial` (its FTDI serials too)
    // and whose family number tells it apart.
    int plug(const char* serial, int64_t family) {
        const int id = kavrel_emu_plug(serial, 1);
        kavrel_emu_set(id, "family", family);
        return id;
    }
    int32_t init(const char* requested, int32_t& count) {
        // None of the tests expects -9, so a call that returns without writing the count shows up
        // in the comparison.
        count = -9;
        return KAVREL72BrdCtrl_InitKAVREL72_EVM(requested, nullptr, &count);
    }
    // The family number of whatever FX3 device is open.
    int32_t open_family() {
        // 0xEE lies outside the four-bit family range, so a query that succeeds without storing a
        // byte cannot pass for a real family.
        uint8_t family = 0xEE;
        const int32_t s = KAVREL72BrdCtrl_Get_Family_ID(&family);
        return s == 0 ? family : -s;
    }
};

struct MatchCase {
    const char* fx3_serial;
    const char* requested;
    bool matches;
};

class SerialMatching : public Connection, public ::testing::WithParamInterface<MatchCase> {};

TEST_P(SerialMatching, ComparesEightCharactersWithoutBlanks) {
    const auto& c = GetParam();
    // The other board is plugged first and takes index 0. A call that simply opened the first
    // device would report index 0 and family 1 instead of 1 and 2.
    plug("OTHERBRD", 1);
    plug(c.fx3_serial, 2);
    int32_t count = 0;
    if (c.matches) {
        ASSERT_EQ(init(c.requested, count), 0);
        EXPECT_EQ(count, 2);
        EXPECT_EQ(ctx().fx3_device_index, 1);
        EXPECT_EQ(open_family(), 2);
    } else {
        EXPECT_EQ(init(c.requested, count), KAVREL_NOT_FOUND);
        // A miss among attached devices sets the count to -1, not to the two devices present. With
        // no FX3 attached at all the count is 0, as NoFx3DeviceIsNotFound checks.
        EXPECT_EQ(count, -1);
    }
}

// Blanks are dropped from the device's serial but not from the requested one: "RE10 RAR" on the
// device becomes "RE10RAR", which a request for "RE10RAR" finds and a request for "RE10 RAR" does
// not. Text after the eighth requested character is ignored, so the "-KAVREL72revD" suffix does no
// harm, while a request one character short fails.
INSTANTIATE_TEST_SUITE_P(Serials, SerialMatching,
                         ::testing::Values(MatchCase{"RE10RARa", "RE10RARa-KAVREL72revD", true},
                                           MatchCase{"RE10RARa", "RE10RARa", true},
                                           MatchCase{"RE10RARa", "RE10RARb", false},
                                           MatchCase{"RE10RARa", "RE10RAR", false},
                                           MatchCase{"RE10 RAR", "RE10RAR", true},
                                           MatchCase{"RE10 RAR", "RE10RARa", false},
                                           MatchCase{"RE10 RAR", "RE10 RAR", false},
                                           MatchCase{" RE10RAR", "RE10RAR", true},
                                           MatchCase{"RE10RARa", "", false}));

TEST_F(Connection, ADeviceThatDoesNotAnswerKeepsItsPlaceAndNeverMatches) {
    const int mute = plug("MUTEMUTE", 1);
    plug("RE10RARa", 2);
    // The listing's two requests to the first device fail: its entry is empty.
    ASSERT_EQ(kavrel_emu_fault(mute, "control", 0, 2), 0);
    int32_t count = 0;
    ASSERT_EQ(init("RE10RARa", count), 0);
    EXPECT_EQ(ctx().fx3_device_index, 1);
    EXPECT_EQ(open_family(), 2);
    // The fault is set again so that the next listing also holds an empty entry for the first
    // device. An empty request must not match that entry, although the two strings are equal.
    ASSERT_EQ(kavrel_emu_fault(mute, "control", 0, 2), 0);
    EXPECT_EQ(init("", count), KAVREL_NOT_FOUND);
    EXPECT_EQ(count, -1);
}

TEST_F(Connection, MoreFx3DevicesThanFiveHundredCharactersHold) {
    char serial[9];
    for (int b = 0; b < 40; ++b) {
        std::snprintf(serial, sizeof serial, "BOARD%03d", b);
        // Families repeat every 16 boards: board 39 gets 39 % 16 = 7, as do boards 7 and 23. The
        // family check alone could not tell these apart, so the device index is compared as well.
        plug(serial, b % 16);
    }
    int32_t count = 0;
    ASSERT_EQ(init("BOARD039", count), 0);
    EXPECT_EQ(count, 40);
    EXPECT_EQ(ctx().fx3_device_index, 39);
    EXPECT_EQ(open_family(), 39 % 16);
}

TEST_F(Connection, NoFx3DeviceIsNotFound) {
    kavrel_emu_plug("EARLY001", 0);  // FTDI ports only
    int32_t count = 0;
    EXPECT_EQ(init("EARLY001", count), KAVREL_NOT_FOUND);
    EXPECT_EQ(count, 0);
    // The serial and the count pointer are both required. The middle argument is null in every
    // call here, including those that succeed.
    EXPECT_EQ(KAVREL72BrdCtrl_InitKAVREL72_EVM(nullptr, nullptr, &count), KAVREL_BEYOND_LIMITS);
    EXPECT_EQ(KAVREL72BrdCtrl_InitKAVREL72_EVM("EARLY001", nullptr, nullptr), KAVREL_BEYOND_LIMITS);
}

// The index and count go to the open call; the other two fields are the status it must return and
// the current_board it must leave, -1 when the index is refused.
struct SelectCase {
    int32_t index;
    int32_t count;
    int32_t status;
    int32_t current;
};

class Selection : public Connection, public ::testing::WithParamInterface<SelectCase> {};

TEST_P(Selection, ClosesTheFx3AndMakesTheRecordCurrent) {
    const int id = plug("RE10RARa", 3);
    int32_t fx3 = 0;
    ASSERT_EQ(init("RE10RARa", fx3), 0);
    // These marks differ from what the selection must leave behind, so a field it fails to reset
    // is noticed.
    record(0).session_mode = 2;
    record(0).dac_stream_active = 1;
    record(1).dac_stream_active = 5;
    ctx().side_channel_select = 1;
    kavrel_emu_access_clear(id);

    const auto& c = GetParam();
    EXPECT_EQ(KAVREL72BrdCtrl_Open_KAVREL72_Ports(c.index, c.count), c.status);
    EXPECT_EQ(ctx().current_board, c.current);
    EXPECT_EQ(ctx().side_channel_select, 0);
    EXPECT_EQ(record(0).session_mode, -1);
    // Leaving a board sets both of its fields to -1, and selecting one then sets dac_stream_active
    // to 0. Index 0 therefore closes record 0 and selects it again, ending at 0, while index 1 or
    // a refused index leaves it at -1. A refused selection still gives up the previous board.
    EXPECT_EQ(record(0).dac_stream_active, c.current == 0 ? 0 : -1);
    if (c.current == 1) {
        EXPECT_EQ(record(1).dac_stream_active, 0);
        EXPECT_EQ(record(1).session_mode, -1);
    }
    uint32_t value = 0;
    EXPECT_EQ(KAVREL72BrdCtrl_Read_Register(0x02000010, &value, 4), HOSTLINK_READ_FAILED);  // the FX3 is closed
}

// Index 2 of 2 is the first one past the end. Index 100 of 200 is below the count passed in and
// still refused, so that count is not the only limit.
INSTANTIATE_TEST_SUITE_P(Indexes, Selection,
                         ::testing::Values(SelectCase{0, 1, 0, 0}, SelectCase{1, 2, 0, 1},
                                           SelectCase{2, 2, KAVREL_NO_BOARD, -1},
                                           SelectCase{-1, 2, KAVREL_NO_BOARD, -1},
                                           SelectCase{100, 200, KAVREL_NO_BOARD, -1}));

TEST_F(Connection, AnOutOfRangeSelectionLeavesNoBoardCurrent) {
    EXPECT_EQ(KAVREL72BrdCtrl_Open_KAVREL72_Ports(2, 2), KAVREL_NO_BOARD);
    EXPECT_EQ(Set_PortC(0xFF), KAVREL_NO_BOARD);
    EXPECT_EQ(KAVREL72BrdCtrl_Close_Session(), KAVREL_NO_BOARD);
}

TEST_F(Connection, CloseDeselectsAndClosesTheFx3) {
    // Both names lead to the same code, so the calls below use them interchangeably.
    EXPECT_TRUE(kavrel::test::same_function(&KAVREL72BrdCtrl_Close_Session, &KAVREL72BrdCtrl_Close_KVR_Ports));
    plug("RE10RARa", 3);
    int32_t fx3 = 0;
    ASSERT_EQ(init("RE10RARa", fx3), 0);
    record(0).session_mode = 2;
    EXPECT_EQ(KAVREL72BrdCtrl_Close_KVR_Ports(), 0);
    EXPECT_EQ(ctx().current_board, -1);
    EXPECT_EQ(record(0).session_mode, -1);
    EXPECT_EQ(record(0).dac_stream_active, -1);
    uint32_t value = 0;
    EXPECT_EQ(KAVREL72BrdCtrl_Read_Register(0x02000010, &value, 4), HOSTLINK_READ_FAILED);
    // The first close already left no board current, so a second one reports KAVREL_NO_BOARD
    // instead of succeeding quietly.
    EXPECT_EQ(KAVREL72BrdCtrl_Close_Session(), KAVREL_NO_BOARD);
}

TEST_F(Connection, VersionFamilyAndFirmwareQueries) {
    int32_t first = -1, second = -1;
    EXPECT_EQ(KAVREL72BrdCtrl_Get_DLL_Version(&first, &second), 0);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(KAVREL72BrdCtrl_Get_DLL_Version(nullptr, &second), KAVREL_BEYOND_LIMITS);

    const int id = plug("RE10RARa", 0x15);  // only the low four bits are the family
    kavrel_emu_set(id, "firmware_version", 0x2A);
    int32_t fx3 = 0;
    ASSERT_EQ(init("RE10RARa", fx3), 0);
    uint8_t family = 0, version = 0;
    EXPECT_EQ(KAVREL72BrdCtrl_Get_Family_ID(&family), 0);
    EXPECT_EQ(family, 0x5);
    EXPECT_EQ(KAVREL72BrdCtrl_Get_Firmware_version(&version), 0);
    EXPECT_EQ(version, 0x2A);
    // A stored version of 0 is reported as 0xFF with status 0, so 0xFF does not by itself mean
    // that the read failed.
    kavrel_emu_set(id, "firmware_version", 0);
    EXPECT_EQ(KAVREL72BrdCtrl_Get_Firmware_version(&version), 0);
    EXPECT_EQ(version, 0xFF);

    // The fault covers both queries below, which treat their output differently on failure: the
    // family query leaves the caller's byte at 0x77, while the version query overwrites it with
    // 0xFF.
    ASSERT_EQ(kavrel_emu_fault(id, "register_read", 0, 2), 0);
    family = 0x77;
    EXPECT_EQ(KAVREL72BrdCtrl_Get_Family_ID(&family), HOSTLINK_READ_FAILED);
    EXPECT_EQ(family, 0x77);
    version = 0;
    EXPECT_EQ(KAVREL72BrdCtrl_Get_Firmware_version(&version), HOSTLINK_READ_FAILED);
    EXPECT_EQ(version, 0xFF);

    // Without a current board these two queries return KAVREL_NO_DAC_SESSION, unlike Set_PortC and
    // the close call, which return KAVREL_NO_BOARD.
    ctx().current_board = -1;
    EXPECT_EQ(KAVREL72BrdCtrl_Get_Family_ID(&family), KAVREL_NO_DAC_SESSION);
    EXPECT_EQ(family, 0x77);
    version = 0;
    EXPECT_EQ(KAVREL72BrdCtrl_Get_Firmware_version(&version), KAVREL_NO_DAC_SESSION);
    EXPECT_EQ(version, 0xFF);
}

TEST_F(Connection, TheFirmwareQueryReopensTheDeviceItConnectedTo) {
    plug("OTHERBRD", 1);
    const int id = plug("RE10RARa", 2);
    kavrel_emu_set(id, "firmware_version", 0x33);
    int32_t fx3 = 0;
    ASSERT_EQ(init("RE10RARa", fx3), 0);
    // Only the device is closed here; the board stays selected. Version 0x33 is set on the second
    // board alone, so reopening index 0 instead of the remembered device would fail the
    // comparison.
    Close_FX3();
    uint8_t version = 0;
    EXPECT_EQ(KAVREL72BrdCtrl_Get_Firmware_version(&version), 0);
    EXPECT_EQ(version, 0x33);
}

TEST_F(Connection, TheTwoNoOpExportsAreOneFunction) {
    EXPECT_TRUE(kavrel::test::same_function(&KAVREL72BrdCtrl_FTDI_DevStatus, &KAVREL72BrdCtrl_Deassert_Capture));
    ctx().current_board = -1;
    EXPECT_EQ(KAVREL72BrdCtrl_FTDI_DevStatus(), 0);
}

// A host's whole session: discover two boards, select the second, connect
// to its FX3 by serial, ask family and firmware, talk on its side channel.
TEST_F(Connection, TwoBoardsSecondSelectedConnectedAndReached) {
    const int first = plug("RE10RARa", 1);
    const int second = plug("RE10RARb", 6);
    kavrel_emu_set(second, "firmware_version", 0x12);

    const auto found = discover();
    ASSERT_EQ(found.status, 0);
    ASSERT_EQ(found.count, 2);
    ASSERT_EQ(found.list, "RE10RARa,RE10RARb,");
    ASSERT_EQ(KAVREL72BrdCtrl_Open_KAVREL72_Ports(1, found.count), 0);
    int32_t fx3 = 0;
    // Each listed serial takes eight characters and a comma, so the second starts at offset 9. The
    // two serials differ only in their eighth character.
    ASSERT_EQ(KAVREL72BrdCtrl_InitKAVREL72_EVM(found.list.substr(9, 8).c_str(), nullptr, &fx3), 0);
    EXPECT_EQ(fx3, 2);

    uint8_t family = 0, version = 0;
    ASSERT_EQ(KAVREL72BrdCtrl_Get_Family_ID(&family), 0);
    ASSERT_EQ(KAVREL72BrdCtrl_Get_Firmware_version(&version), 0);
    EXPECT_EQ(family, 6);
    EXPECT_EQ(version, 0x12);

    // The mask 0xFB makes every pin of the port an output except bit 2, which stays an input.
    ASSERT_EQ(FT_SetBitMode(record(1).ftdi_handle[kSideChannelPort], 0xFB, FT_BITMODE_SYNC_BITBANG), FT_OK);
    std::vector<uint8_t> frame{0x00, 0x07, 0xB4};
    ASSERT_EQ(Config_Register_Write_Read(frame.data(), 3, 5, frame.data()), 0);
    // This frame reads back what the previous one wrote: the top bit of the first byte marks a
    // read, and 0x07 is the same register. One buffer serves as output and input, so 0xB4 replaces
    // the zero in the last byte.
    frame = {0x80, 0x07, 0x00};
    ASSERT_EQ(Config_Register_Write_Read(frame.data(), 3, 5, frame.data()), 0);
    EXPECT_EQ(frame[2], 0xB4);
    EXPECT_EQ(ftdi_written(first, kSideChannelPort).size(), 0u);
    // Each frame byte costs 16 written bytes, two per bit, and each frame adds 2 more: 16 * 3 + 2
    // = 50, or 100 for both frames. The first board's count of zero shows that the traffic
    // followed the selection.
    EXPECT_EQ(ftdi_written(second, kSideChannelPort).size(), 2 * (16u * 3 + 2));
    EXPECT_EQ(setting(first, "fx3_resets"), 0);
}

}  // namespace
