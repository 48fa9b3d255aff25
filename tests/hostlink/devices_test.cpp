// Listing, opening and closing FX3 devices.
#include <cstring>
#include <string>

#include "support/virtual_board.h"

namespace {

using kavrel::test::VirtualBoardTest;

class HostlinkDevices : public VirtualBoardTest {};

TEST_F(HostlinkDevices, NoDeviceLeavesListsAndReportsOne) {
    int32_t count = 7;
    char serials[32] = "keep", ids[32] = "keep";
    EXPECT_EQ(Get_Device_List(&count, serials, ids), HOSTLINK_FAILED);
    EXPECT_EQ(count, 0);
    EXPECT_STREQ(serials, "keep");
    EXPECT_STREQ(ids, "keep");
}

TEST_F(HostlinkDevices, ListsSerialsAndIdentificationsInDeviceOrder) {
    kavrel_emu_plug("AAAA1111", 1);
    kavrel_emu_plug("EARLY001", 0);  // no FX3 on the earlier board
    kavrel_emu_plug("BBBB2222", 1);
    int32_t count = 0;
    char serials[64] = {}, ids[64] = {};
    ASSERT_EQ(Get_Device_List(&count, serials, ids), HOSTLINK_OK);
    EXPECT_EQ(count, 2);
    EXPECT_STREQ(serials, "AAAA1111,BBBB2222,");
    EXPECT_STREQ(ids, "KAVREL72REVD,KAVREL72REVD,");
}

TEST_F(HostlinkDevices, ListsAreAppendedTo) {
    kavrel_emu_plug("AAAA1111", 1);
    int32_t count = 0;
    char serials[64] = "X,", ids[64] = "Y,";
    ASSERT_EQ(Get_Device_List(&count, serials, ids), HOSTLINK_OK);
    EXPECT_STREQ(serials, "X,AAAA1111,");
    EXPECT_STREQ(ids, "Y,KAVREL72REVD,");
}

TEST_F(HostlinkDevices, ListingLeavesNoDeviceOpen) {
    kavrel_emu_plug("AAAA1111", 1);
    int32_t count = 0;
    char serials[64] = {}, ids[64] = {};
    ASSERT_EQ(Get_Device_List(&count, serials, ids), HOSTLINK_OK);
    uint8_t bytes[4];
    EXPECT_EQ(Read_U32_register(0, bytes, 4), HOSTLINK_READ_FAILED);
    EXPECT_EQ(Initialize_FX3(0), HOSTLINK_OK);
    EXPECT_EQ(Initialize_FX3(0), HOSTLINK_ALREADY_OPEN);
    EXPECT_EQ(Read_U32_register(0, bytes, 4), HOSTLINK_OK);
    EXPECT_EQ(Close_FX3(), HOSTLINK_OK);
    EXPECT_EQ(Read_U32_register(0, bytes, 4), HOSTLINK_READ_FAILED);
    EXPECT_EQ(Initialize_FX3(0), HOSTLINK_OK);
}

TEST_F(HostlinkDevices, OpeningAnAbsentDeviceFails) {
    const int board = kavrel_emu_plug("AAAA1111", 1);
    int32_t count = 0;
    char serials[64] = {}, ids[64] = {};
    ASSERT_EQ(Get_Device_List(&count, serials, ids), HOSTLINK_OK);
    EXPECT_EQ(Initialize_FX3(1), HOSTLINK_OPEN_FAILED);
    EXPECT_EQ(Initialize_FX3(-1), HOSTLINK_OPEN_FAILED);
    kavrel_emu_unplug(board);
    EXPECT_EQ(Initialize_FX3(0), HOSTLINK_OPEN_FAILED);
}

TEST_F(HostlinkDevices, DeviceThatFailsItsRequestsLeavesEmptyEntries) {
    kavrel_emu_plug("AAAA1111", 1);
    const int second = kavrel_emu_plug("BBBB2222", 1);
    kavrel_emu_plug("CCCC3333", 1);
    kavrel_emu_fault(second, "control", 0, 2);
    int32_t count = 0;
    char serials[64] = {}, ids[64] = {};
    ASSERT_EQ(Get_Device_List(&count, serials, ids), HOSTLINK_OK);
    EXPECT_EQ(count, 3);
    EXPECT_STREQ(serials, "AAAA1111,,CCCC3333,");
    EXPECT_STREQ(ids, "KAVREL72REVD,,KAVREL72REVD,");
}

TEST_F(HostlinkDevices, PulledBoardLeavesTheListing) {
    const int board = kavrel_emu_plug("AAAA1111", 1);
    kavrel_emu_fault(board, "unplug", 0, 1);
    int32_t count = 0;
    char serials[64] = {}, ids[64] = {};
    EXPECT_EQ(Get_Device_List(&count, serials, ids), HOSTLINK_OK);  // still listed, then pulled mid-listing
    EXPECT_STREQ(serials, ",");
    EXPECT_EQ(Get_Device_List(&count, serials, ids), HOSTLINK_FAILED);
    EXPECT_EQ(count, 0);
}

}  // namespace
