// Listing, opening and closing FX3 devices.
#include <cstring>
#include <string>

#include "support/virtual_board.h"

namespace {

using kavrel::test::VirtualBoardTest;

// Drives Get_Device_List, Initialize_FX3 and Close_FX3 against emulated boards that the tests plug
// in themselves. list_devices fills the caller's buffers, makes one listing call and returns
// status, count and both texts together. Faults set on a board beforehand make its requests fail,
// or pull it, during the listing.
class HostlinkDevices : public VirtualBoardTest {};

struct Listing {
    int32_t status;
    int32_t count;
    std::string serials;
    std::string ids;
};

// One Get_Device_List into lists that hold `serials` and `ids` before it.
Listing list_devices(const char* serials = "", const char* ids = "") {
    char serial_list[64] = {}, id_list[64] = {};
    std::strcpy(serial_list, serials);
    std::strcpy(id_list, ids);
    // The count starts at 7, so an expected 0 or 2 proves that the call wrote it.
    Listing l{0, 7, {}, {}};
    l.status = Get_Device_List(&l.count, serial_list, id_list);
    l.serials = serial_list;
    l.ids = id_list;
    return l;
}

TEST_F(HostlinkDevices, NoDeviceLeavesListsAndReportsOne) {
    const Listing l = list_devices("keep", "keep");
    EXPECT_EQ(l.status, HOSTLINK_FAILED);
    EXPECT_EQ(l.count, 0);
    EXPECT_EQ(l.serials, "keep");
    EXPECT_EQ(l.ids, "keep");
}

TEST_F(HostlinkDevices, ListsSerialsAndIdentificationsInDeviceOrder) {
    kavrel_emu_plug("AAAA1111", 1);
    // This board gets no entry at all, not even an empty one, and is left out of the count.
    kavrel_emu_plug("EARLY001", 0);  // no FX3 on the earlier board
    kavrel_emu_plug("BBBB2222", 1);
    const Listing l = list_devices();
    ASSERT_EQ(l.status, HOSTLINK_OK);
    EXPECT_EQ(l.count, 2);
    EXPECT_EQ(l.serials, "AAAA1111,BBBB2222,");
    EXPECT_EQ(l.ids, "KAVREL72REVD,KAVREL72REVD,");
}

TEST_F(HostlinkDevices, ListsAreAppendedTo) {
    kavrel_emu_plug("AAAA1111", 1);
    const Listing l = list_devices("X,", "Y,");
    ASSERT_EQ(l.status, HOSTLINK_OK);
    EXPECT_EQ(l.serials, "X,AAAA1111,");
    EXPECT_EQ(l.ids, "Y,KAVREL72REVD,");
}

TEST_F(HostlinkDevices, ListingLeavesNoDeviceOpen) {
    kavrel_emu_plug("AAAA1111", 1);
    ASSERT_EQ(list_devices().status, HOSTLINK_OK);
    uint8_t bytes[4];
    // The register read is the probe for an open device: it works only between Initialize_FX3 and
    // Close_FX3.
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
    ASSERT_EQ(list_devices().status, HOSTLINK_OK);
    EXPECT_EQ(Initialize_FX3(1), HOSTLINK_OPEN_FAILED);
    EXPECT_EQ(Initialize_FX3(-1), HOSTLINK_OPEN_FAILED);
    // Index 0 was valid when listed, but a listing does not keep it openable once the board is
    // gone.
    kavrel_emu_unplug(board);
    EXPECT_EQ(Initialize_FX3(0), HOSTLINK_OPEN_FAILED);
}

TEST_F(HostlinkDevices, DeviceThatFailsItsRequestsLeavesEmptyEntries) {
    kavrel_emu_plug("AAAA1111", 1);
    const int second = kavrel_emu_plug("BBBB2222", 1);
    kavrel_emu_plug("CCCC3333", 1);
    // Fails the next two control requests of this board. It still counts as a device and keeps its
    // comma in both lists, so the third board's entries stay in third position.
    kavrel_emu_fault(second, "control", 0, 2);
    const Listing l = list_devices();
    ASSERT_EQ(l.status, HOSTLINK_OK);
    EXPECT_EQ(l.count, 3);
    EXPECT_EQ(l.serials, "AAAA1111,,CCCC3333,");
    EXPECT_EQ(l.ids, "KAVREL72REVD,,KAVREL72REVD,");
}

TEST_F(HostlinkDevices, PulledBoardLeavesTheListing) {
    const int board = kavrel_emu_plug("AAAA1111", 1);
    // The first listing finds the board but gets no serial from it, which leaves one empty entry.
    kavrel_emu_fault(board, "unplug", 0, 1);
    const Listing first = list_devices();
    EXPECT_EQ(first.status, HOSTLINK_OK);  // still listed, then pulled mid-listing
    EXPECT_EQ(first.serials, ",");
    const Listing second = list_devices();
    EXPECT_EQ(second.status, HOSTLINK_FAILED);
    EXPECT_EQ(second.count, 0);
}

}  // namespace
