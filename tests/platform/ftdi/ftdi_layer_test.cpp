// The FT_* operations against virtual boards, as the board libraries use
// them: listing, handles, open and close, settings, transfers, statuses.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kavrel/emu.h"
#include "kavrel/ftdi_d2xx.h"
#include "support/emu_state.h"
#include "support/ftdi_listing.h"
#include "support/usbfs_face.h"

namespace {

using kavrel::test::ftdi_listing;
using kavrel::test::listed_handle;
using kavrel::test::ListedPort;

// Zero-based index of port B, used both for the emulator's port state and as a position in
// virtual_ports().
constexpr int kPortB = 1;

// Starts each test with one virtual board whose port B has been listed but not opened. Several
// tests depend on that closed state, because the first operation on a listed handle opens the
// port.
class FtdiLayer : public ::testing::Test {
protected:
    void SetUp() override {
        // Boards left over from elsewhere would be counted as real ports below and shift the slice
        // in virtual_ports().
        kavrel_emu_unplug_all();
        // Counted before the plug, so that the number covers only ports that are not this test's.
        real_ports = ftdi_listing().size();
        board = kavrel_emu_plug("RE10RARa", 1);
        port_b = listed_handle("RE10RARaB");
        ASSERT_NE(port_b, 0u);
    }
    void TearDown() override { kavrel_emu_unplug_all(); }

    kavrel_emu_ftdi_port state() { return kavrel::test::ftdi_port_state(board, kPortB); }
    // The virtual ports follow the real ones.
    std::vector<ListedPort> virtual_ports() {
        auto all = ftdi_listing();
        // Drops the first real_ports entries. This holds only while the number of real ports stays
        // the same during the test.
        return {all.begin() + static_cast<std::ptrdiff_t>(real_ports), all.end()};
    }

    size_t real_ports = 0;
    int board = -1;
    FT_HANDLE port_b = 0;
};

TEST_F(FtdiLayer, ListsEachPortWithItsOwnStableHandle) {
    kavrel_emu_plug("EARLY001", 0);
    const auto first = virtual_ports();
    // Two boards of four ports: entries 0 to 3 belong to the first board plugged and 4 to 7 to the
    // second.
    ASSERT_EQ(first.size(), 8u);
    EXPECT_EQ(first[2].serial, "RE10RARaC");
    EXPECT_EQ(first[2].description, "KAVREL72 C");
    EXPECT_EQ(first[7].serial, "EARLY001D");
    EXPECT_EQ(first[0].type, DWORD{FT_DEVICE_4232H});
    // The vendor number 0x0403 is in the high half and the product number 0x6011 in the low half.
    EXPECT_EQ(first[0].id, 0x04036011u);
    EXPECT_EQ(first[0].flags, DWORD{FT_FLAGS_HISPEED});
    // A second listing builds the list anew; the handles must survive it, since callers keep them
    // across listings.
    const auto second = virtual_ports();
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(second[i].handle, first[i].handle);
        EXPECT_NE(second[i].location, 0u);
        // Starting at i + 1 compares each pair once and never a handle with itself.
        for (size_t j = i + 1; j < first.size(); ++j) EXPECT_NE(first[i].handle, first[j].handle);
    }
}

TEST_F(FtdiLayer, DetailsBeyondTheListAreNotFoundAndOutputsMayBeSkipped) {
    DWORD count = 0;
    ASSERT_EQ(FT_CreateDeviceInfoList(&count), FT_OK);
    // Valid indexes run from 0 to count - 1, so count itself is the first one outside the list.
    EXPECT_EQ(FT_GetDeviceInfoDetail(count, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              FT_DEVICE_NOT_FOUND);
    FT_HANDLE h = 0;
    EXPECT_EQ(FT_GetDeviceInfoDetail(count - 1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &h), FT_OK);
    EXPECT_NE(h, 0u);
    EXPECT_EQ(FT_CreateDeviceInfoList(nullptr), FT_INVALID_PARAMETER);
}

TEST_F(FtdiLayer, LongDescriptionsAreCutToTheirField) {
    KAVREL_VIRTUAL_FACE_ONLY("a description of one port");
    ASSERT_EQ(kavrel_emu_ftdi_set_description(board, kPortB, std::string(100, 'x').c_str()), 0);
    // The field holds FT_DESCRIPTION_SIZE characters including the terminating zero, so one fewer
    // is left of the 100.
    EXPECT_EQ(virtual_ports()[kPortB].description, std::string(FT_DESCRIPTION_SIZE - 1, 'x'));
}

TEST_F(FtdiLayer, AListedHandleWorksWithoutOpening) {
    // Looking up the handle in SetUp must not have opened the port; the bit mode call below does.
    EXPECT_EQ(state().open, 0);
    ASSERT_EQ(FT_SetBitMode(port_b, 0xFF, FT_BITMODE_SYNC_BITBANG), FT_OK);
    EXPECT_EQ(state().open, 1);
    EXPECT_EQ(state().mode, FT_BITMODE_SYNC_BITBANG);
    // The opened flag is added to the high-speed flag and does not replace it.
    EXPECT_EQ(virtual_ports()[kPortB].flags, DWORD{FT_FLAGS_OPENED | FT_FLAGS_HISPEED});
}

TEST_F(FtdiLayer, OpenExReturnsTheListedHandle) {
    FT_HANDLE h = 0;
    ASSERT_EQ(FT_OpenEx("RE10RARaB", FT_OPEN_BY_SERIAL_NUMBER, &h), FT_OK);
    EXPECT_EQ(h, port_b);
    EXPECT_EQ(state().open, 1);
    ASSERT_EQ(FT_OpenEx("KAVREL72 D", FT_OPEN_BY_DESCRIPTION, &h), FT_OK);
    EXPECT_EQ(h, listed_handle("RE10RARaD"));
    // A description passed as a serial number matches nothing: only the field named by the flag is
    // searched.
    EXPECT_EQ(FT_OpenEx("KAVREL72 B", FT_OPEN_BY_SERIAL_NUMBER, &h), FT_DEVICE_NOT_FOUND);
    // A flag outside the two kinds of search used above is a bad parameter, not a failed search,
    // even though the serial exists.
    EXPECT_EQ(FT_OpenEx("RE10RARaB", 4, &h), FT_INVALID_PARAMETER);
    EXPECT_EQ(FT_OpenEx(nullptr, FT_OPEN_BY_SERIAL_NUMBER, &h), FT_INVALID_PARAMETER);
    EXPECT_EQ(FT_OpenEx("RE10RARaB", FT_OPEN_BY_SERIAL_NUMBER, nullptr), FT_INVALID_PARAMETER);
}

TEST_F(FtdiLayer, AfterACloseTheNextUseReopensInTheResetState) {
    ASSERT_EQ(FT_SetBitMode(port_b, 0xFF, FT_BITMODE_SYNC_BITBANG), FT_OK);
    // Values unlike the defaults, so that the 1000 ms checked after the reopening cannot be left
    // over from here.
    ASSERT_EQ(FT_SetTimeouts(port_b, 5, 7), FT_OK);
    ASSERT_EQ(FT_Close(port_b), FT_OK);
    EXPECT_EQ(state().open, 0);
    // Starts at 9 so that the 0 expected at the end must have been written by the call.
    DWORD queued = 9;
    // This query is the use that reopens the port. The state is read only afterwards, as before it
    // the port is closed.
    ASSERT_EQ(FT_GetQueueStatus(port_b, &queued), FT_OK);
    const auto s = state();
    EXPECT_EQ(s.open, 1);
    EXPECT_EQ(s.mode, FT_BITMODE_RESET);
    EXPECT_HOST_SIDE_EQ(s.config.read_timeout_ms, 1000u);
    EXPECT_HOST_SIDE_EQ(s.config.write_timeout_ms, 1000u);
    EXPECT_EQ(queued, 0u);
}

TEST_F(FtdiLayer, SettingsReachThePort) {
    ASSERT_EQ(FT_SetUSBParameters(port_b, 65536, 4096), FT_OK);
    ASSERT_EQ(FT_SetChars(port_b, 1, 2, 3, 4), FT_OK);
    ASSERT_EQ(FT_SetTimeouts(port_b, 2000, 1500), FT_OK);
    ASSERT_EQ(FT_SetLatencyTimer(port_b, 2), FT_OK);
    ASSERT_EQ(FT_SetBaudRate(port_b, 8000000), FT_OK);
    // The reset comes last on purpose: the checks below show that transfer sizes, timeouts,
    // latency and baud rate outlive it while the event character is switched off.
    ASSERT_EQ(FT_ResetDevice(port_b), FT_OK);
    const auto s = state();
    EXPECT_HOST_SIDE_EQ(s.config.in_transfer_size, 65536u);
    EXPECT_HOST_SIDE_EQ(s.config.out_transfer_size, 4096u);
    EXPECT_HOST_SIDE_EQ(s.config.read_timeout_ms, 2000u);
    EXPECT_HOST_SIDE_EQ(s.config.write_timeout_ms, 1500u);
    EXPECT_EQ(s.config.latency_ms, 2);
    EXPECT_EQ(s.config.baud_rate, 8000000u);
    EXPECT_EQ(s.config.event_enable, 0);  // the reset turned the characters off
    // Exactly one: the opening on first use does not count as a reset.
    EXPECT_EQ(s.resets, 1u);
}

TEST_F(FtdiLayer, ReadsDeliverWhatIsQueuedAndSayHowMuch) {
    // Mask 0x0F makes the low four pins outputs. The upper four stay inputs and read as 1, which
    // gives the F in the values below.
    ASSERT_EQ(FT_SetBitMode(port_b, 0x0F, FT_BITMODE_SYNC_BITBANG), FT_OK);
    const uint8_t out[3] = {0x01, 0x02, 0x03};
    DWORD n = 0;
    ASSERT_EQ(FT_Write(port_b, out, 3, &n), FT_OK);
    EXPECT_EQ(n, 3u);
    DWORD queued = 0;
    ASSERT_EQ(FT_GetQueueStatus(port_b, &queued), FT_OK);
    EXPECT_EQ(queued, 3u);
    uint8_t in[8] = {};
    // Asks for 8 bytes with 3 queued. The read still ends with FT_OK, so callers have to look at
    // the count.
    ASSERT_EQ(FT_Read(port_b, in, 8, &n), FT_OK);
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(in[0], 0xFF);
    // Each written byte queues one sample, taken before that byte reaches the pins. Writing 01 02
    // 03 thus reads back FF F1 F2, each sample showing the byte before it.
    EXPECT_EQ(in[2], 0xF2);
    UCHAR pins = 0;
    ASSERT_EQ(FT_GetBitMode(port_b, &pins), FT_OK);
    // The last byte, 0x03, never shows in the samples but is on the pins now: F from the inputs
    // and 3 from the outputs.
    EXPECT_EQ(pins, 0xF3);
    ASSERT_EQ(FT_Write(port_b, out, 3, &n), FT_OK);
    ASSERT_EQ(FT_Purge(port_b, FT_PURGE_RX | FT_PURGE_TX), FT_OK);
    ASSERT_EQ(FT_GetQueueStatus(port_b, &queued), FT_OK);
    EXPECT_EQ(queued, 0u);
}

TEST_F(FtdiLayer, ModesTheBridgeLacksAreRefused) {
    ASSERT_EQ(FT_SetBitMode(port_b, 0xFB, FT_BITMODE_SYNC_BITBANG), FT_OK);
    EXPECT_EQ(FT_SetBitMode(port_b, 0xFF, 0x08), FT_INVALID_PARAMETER);
    // A refused mode leaves the earlier one in force.
    EXPECT_EQ(state().mode, FT_BITMODE_SYNC_BITBANG);
}

TEST_F(FtdiLayer, BoardFaultsComeBackAsIoErrors) {
    ASSERT_EQ(FT_SetBitMode(port_b, 0xFF, FT_BITMODE_SYNC_BITBANG), FT_OK);
    ASSERT_EQ(kavrel_emu_fault(board, "ftdi_read", 0, 1), 0);
    uint8_t in[2] = {};
    // Starts at 5 to show that a failing read sets the count to 0 and does not leave it alone.
    DWORD n = 5;
    EXPECT_EQ(FT_Read(port_b, in, 2, &n), FT_IO_ERROR);
    EXPECT_EQ(n, 0u);
    KAVREL_VIRTUAL_FACE_ONLY("a partial write");
    ASSERT_EQ(kavrel_emu_fault(board, "ftdi_write", 0, 1), 0);
    // A partial write still returns FT_OK. Only the count, 1 of 2, tells the caller that a byte is
    // missing.
    EXPECT_EQ(FT_Write(port_b, in, 2, &n), FT_OK);
    EXPECT_EQ(n, 1u);
}

TEST_F(FtdiLayer, PortsOfAnUnpluggedBoardFail) {
    // Must be looked up before the unplug, as the ports are no longer listed afterwards.
    const FT_HANDLE port_c = listed_handle("RE10RARaC");  // never used
    ASSERT_EQ(FT_SetBitMode(port_b, 0xFF, FT_BITMODE_SYNC_BITBANG), FT_OK);
    ASSERT_EQ(kavrel_emu_unplug(board), 0);
    EXPECT_TRUE(virtual_ports().empty());
    DWORD queued = 0;
    // Port B was open when the board went, so the operation fails as input/output. Port C was
    // never opened, so its first use fails at the opening and gives a different status.
    EXPECT_EQ(FT_GetQueueStatus(port_b, &queued), FT_IO_ERROR);
    EXPECT_EQ(FT_GetQueueStatus(port_c, &queued), FT_DEVICE_NOT_OPENED);
    FT_HANDLE h = 0;
    EXPECT_EQ(FT_OpenEx("RE10RARaB", FT_OPEN_BY_SERIAL_NUMBER, &h), FT_DEVICE_NOT_FOUND);
    // Closing still succeeds on a port whose board has gone, so clean-up code need not treat this
    // case apart.
    EXPECT_EQ(FT_Close(port_b), FT_OK);
}

// Every operation on a handle: the status an invalid handle gets.
using Operation = std::function<FT_STATUS(FT_HANDLE)>;

// The arguments are all acceptable, so the handle alone decides the status. Close stands last,
// because in a run over one handle any operation after it would open the port again.
std::vector<Operation> every_operation() {
    // Static storage lets the lambdas use these without capturing them, and keeps them alive after
    // this function has returned.
    static uint8_t buffer[4];
    static DWORD n;
    static UCHAR pins;
    return {
        [](FT_HANDLE h) { return FT_ResetDevice(h); },
        [](FT_HANDLE h) { return FT_SetUSBParameters(h, 65536, 65536); },
        [](FT_HANDLE h) { return FT_SetEventNotification(h, 0, &n); },
        [](FT_HANDLE h) { return FT_SetChars(h, 0, 0, 0, 0); },
        [](FT_HANDLE h) { return FT_SetTimeouts(h, 2000, 1000); },
        [](FT_HANDLE h) { return FT_SetLatencyTimer(h, 16); },
        [](FT_HANDLE h) { return FT_Purge(h, 3); },
        [](FT_HANDLE h) { return FT_SetBaudRate(h, 8000000); },
        [](FT_HANDLE h) { return FT_SetBitMode(h, 0xFB, 4); },
        [](FT_HANDLE h) { return FT_GetBitMode(h, &pins); },
        [](FT_HANDLE h) { return FT_GetQueueStatus(h, &n); },
        [](FT_HANDLE h) { return FT_Read(h, buffer, 4, &n); },
        [](FT_HANDLE h) { return FT_Write(h, buffer, 4, &n); },
        [](FT_HANDLE h) { return FT_Close(h); },
    };
}

TEST_F(FtdiLayer, HandlesNobodyListedAreInvalidEverywhere) {
    // Zero, the largest 32-bit value and a number well past a listed handle: three ways for a
    // handle to be unknown.
    for (FT_HANDLE bad : {FT_HANDLE{0}, FT_HANDLE{0xFFFFFFFF}, port_b + 1000})
        for (const auto& op : every_operation()) EXPECT_EQ(op(bad), FT_INVALID_HANDLE) << bad;
}

TEST_F(FtdiLayer, EveryOperationWorksOnAListedPort) {
    // One handle goes through the whole list in order, so the bit mode is set before the read and
    // write run.
    for (const auto& op : every_operation()) EXPECT_EQ(op(port_b), FT_OK);
}

// Holds one call with a single bad argument, the status it must give, and a text that names the
// case when it fails.
struct ArgumentCase {
    const char* what;
    Operation call;
    FT_STATUS status;
};

class Arguments : public FtdiLayer, public ::testing::WithParamInterface<ArgumentCase> {};

TEST_P(Arguments, AreCheckedBeforeThePortIsTouched) {
    EXPECT_EQ(GetParam().call(port_b), GetParam().status) << GetParam().what;
    // Any operation that gets as far as the port opens it, so a port still closed proves that the
    // argument was refused earlier.
    EXPECT_EQ(state().open, 0);
}

// The cases are built before any fixture exists, so their lambdas need targets with static
// storage.
uint8_t g_byte;
DWORD g_count;

// Each case spoils one argument and keeps the others acceptable. For instance 65600 is 1025 * 64,
// a proper multiple, so only the limit of 65536 can refuse it, while 100 is small enough but no
// multiple of 64.
INSTANTIATE_TEST_SUITE_P(
    Checks, Arguments,
    ::testing::Values(
        ArgumentCase{"in size not a multiple of 64", [](FT_HANDLE h) { return FT_SetUSBParameters(h, 100, 64); },
                     FT_INVALID_PARAMETER},
        ArgumentCase{"size beyond 64 KiB", [](FT_HANDLE h) { return FT_SetUSBParameters(h, 64, 65600); },
                     FT_INVALID_PARAMETER},
        ArgumentCase{"event notification asked", [](FT_HANDLE h) { return FT_SetEventNotification(h, 1, &g_count); },
                     FT_INVALID_PARAMETER},
        ArgumentCase{"latency 0", [](FT_HANDLE h) { return FT_SetLatencyTimer(h, 0); }, FT_INVALID_PARAMETER},
        ArgumentCase{"purge mask", [](FT_HANDLE h) { return FT_Purge(h, 4); }, FT_INVALID_PARAMETER},
        ArgumentCase{"baud 0", [](FT_HANDLE h) { return FT_SetBaudRate(h, 0); }, FT_INVALID_BAUD_RATE},
        ArgumentCase{"baud too high", [](FT_HANDLE h) { return FT_SetBaudRate(h, 12000001); }, FT_INVALID_BAUD_RATE},
        ArgumentCase{"pins pointer", [](FT_HANDLE h) { return FT_GetBitMode(h, nullptr); }, FT_INVALID_PARAMETER},
        ArgumentCase{"queue pointer", [](FT_HANDLE h) { return FT_GetQueueStatus(h, nullptr); }, FT_INVALID_PARAMETER},
        ArgumentCase{"read count pointer", [](FT_HANDLE h) { return FT_Read(h, &g_byte, 1, nullptr); },
                     FT_INVALID_PARAMETER},
        ArgumentCase{"read buffer", [](FT_HANDLE h) { return FT_Read(h, nullptr, 1, &g_count); }, FT_INVALID_PARAMETER},
        ArgumentCase{"write buffer", [](FT_HANDLE h) { return FT_Write(h, nullptr, 1, &g_count); },
                     FT_INVALID_PARAMETER}));

}  // namespace
