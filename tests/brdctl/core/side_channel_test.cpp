// The side channel through the exports: framing byte for byte from the
// bridge's log, decoding from the register devices' answers, the limits and
// every failure code.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "brdctl/core/bitbang_frame.h"
#include "support/discovered_board.h"
#include "support/ftdi_listing.h"
#include "support/usbfs_face.h"

namespace {

using kavrel::test::DiscoveredBoardTest;
using kavrel::test::ftdi_listing;

// Sends data over port C and checks three things: the pin bytes the bridge logged, the bytes
// decoded from the returned samples, and the status. A transfer of n bytes becomes 16n + 2 pin
// bytes: an idle byte, a low and a high clock half for each bit, and a release byte. Each pin byte
// returns one sample, and a complete transfer must read them all, or leftovers stay in the queue.
// The select line comes from the library context, so tests set it before the transfer. Register
// contents are checked or preset behind the library's back through the emulator.
constexpr uint32_t kTimeoutMs = 5;

class SideChannel : public DiscoveredBoardTest {
protected:
    // The 0xEE filling makes a receive byte that was not stored stand out from the zeros the
    // device sends.
    int32_t transfer(const std::vector<uint8_t>& tx, std::vector<uint8_t>& rx, uint32_t timeout = kTimeoutMs) {
        rx.assign(tx.size(), 0xEE);
        return Config_Register_Write_Read(tx.data(), static_cast<uint32_t>(tx.size()), timeout, rx.data());
    }
    // Reads the device behind the given select line directly, without a frame on the port.
    uint8_t side_register(int line, uint32_t address) {
        uint8_t v = 0;
        EXPECT_EQ(kavrel_emu_side_register(board, line, address, &v), 0);
        return v;
    }
    // Samples still waiting on port C; 0 after a transfer means that it consumed its whole frame.
    DWORD queued() {
        DWORD n = 0;
        EXPECT_EQ(FT_GetQueueStatus(port_c(), &n), FT_OK);
        return n;
    }
};

// Bits go out most significant first, with data on bit 1 and the clock on bit 0. A 1 is F6 then
// F7, a 0 is F4 then F5, so 0xA5 (10100101) starts F6 F7 F4 F5 after the idle F7.
TEST_F(SideChannel, TheA5FrameByteForByteAndTheByteReceived) {
    std::vector<uint8_t> rx;
    ASSERT_EQ(transfer({0xA5}, rx), 0);
    EXPECT_EQ(written(), (std::vector<uint8_t>{0xF7, 0xF6, 0xF7, 0xF4, 0xF5, 0xF6, 0xF7, 0xF4, 0xF5, 0xF4, 0xF5, 0xF6,
                                                0xF7, 0xF4, 0xF5, 0xF6, 0xF7, 0xFF}));
    // The device drives 0 from its first falling edge on, while the line
    // reads high before it: a decoder off by one sample would see 0x80.
    EXPECT_EQ(rx, (std::vector<uint8_t>{0x00}));
    EXPECT_EQ(queued(), 0u);  // exactly the frame's samples were read
}

// The two masks swap roles between the lines: the selected bit goes low while the other has to
// stay high.
struct SelectCase {
    int32_t line;
    uint8_t asserted;  // clear in every frame byte but the last
    uint8_t held;      // set in every frame byte
};

class SelectLines : public SideChannel, public ::testing::WithParamInterface<SelectCase> {};

TEST_P(SelectLines, ChooseTheBitThatGoesLow) {
    ctx().side_channel_select = GetParam().line;
    std::vector<uint8_t> rx;
    ASSERT_EQ(transfer({0x3C, 0xC3}, rx), 0);
    const auto frame = written();
    // Two data bytes: 2 x 16 clock halves plus idle and release make 34.
    ASSERT_EQ(frame.size(), 34u);
    // Stops before the last byte, which releases both lines and therefore has the selected bit
    // high again.
    for (size_t i = 0; i + 1 < frame.size(); ++i) {
        EXPECT_EQ(frame[i] & GetParam().asserted, 0) << i;
        EXPECT_EQ(frame[i] & GetParam().held, GetParam().held) << i;
    }
    EXPECT_EQ(frame.back(), 0xFF);
}

INSTANTIATE_TEST_SUITE_P(Lines, SelectLines,
                         ::testing::Values(SelectCase{0, 0x08, 0x10}, SelectCase{1, 0x10, 0x08},
                                           SelectCase{2, 0x08, 0x10}, SelectCase{-1, 0x08, 0x10}));

// With a count of 0 the null pointers are accepted and the 16n + 2 bytes shrink to 2.
TEST_F(SideChannel, NoDataBytesSendIdleAndReleaseOnly) {
    EXPECT_EQ(Config_Register_Write_Read(nullptr, 0, kTimeoutMs, nullptr), 0);
    EXPECT_EQ(written(), (std::vector<uint8_t>{0xF7, 0xFF}));
    EXPECT_EQ(queued(), 0u);
}

// The first two bytes carry a 15-bit address with the direction in the top bit: 01 23 writes
// register 0x0123, 81 23 reads it. The device answers 0 during these two bytes, so the value
// arrives in the third.
TEST_F(SideChannel, WriteThenReadBackBehindEachSelectLine) {
    for (int32_t line : {0, 1}) {
        SCOPED_TRACE(line);
        ctx().side_channel_select = line;
        // Different values per line, so traffic that reached the wrong device would change the
        // other one's register.
        const uint8_t value = line ? 0x96 : 0x5A;
        std::vector<uint8_t> rx;
        ASSERT_EQ(transfer({0x01, 0x23, value}, rx), 0);
        EXPECT_EQ(rx, (std::vector<uint8_t>{0, 0, 0}));
        EXPECT_EQ(side_register(line, 0x0123), value);
        // Read in place: the received bytes replace the ones sent.
        std::vector<uint8_t> buffer{0x81, 0x23, 0x00};
        ASSERT_EQ(Config_Register_Write_Read(buffer.data(), 3, kTimeoutMs, buffer.data()), 0);
        EXPECT_EQ(buffer, (std::vector<uint8_t>{0, 0, value}));
    }
    // A short transfer is one write and one read.
    kavrel_emu_ftdi_port port{};
    ASSERT_EQ(kavrel_emu_ftdi_port_state(board, kavrel::test::kSideChannelPort, &port), 0);
    // Two transfers on each of two lines give 4 writes; a frame split into pieces would raise the
    // count.
    EXPECT_EQ(port.writes, 4u);
    EXPECT_EQ(port.reads, 4u);
    EXPECT_EQ(side_register(0, 0x0123), 0x5A);  // line 1 traffic never reached device 0
}

TEST_F(SideChannel, TheLargestTransferCrossesTheBulkReadPhase) {
    // Fills all 32768 registers. Since 7 is odd, 256 neighbouring registers hold 256 different
    // values, so a shifted result cannot match.
    for (uint32_t a = 0; a <= 0x7FFF; ++a) kavrel_emu_side_set_register(board, 0, a, static_cast<uint8_t>(a * 7 + 1));
    std::vector<uint8_t> tx(kavrel::brdctl::kMaxFrameDataBytes, 0), rx;
    tx[0] = 0x80;  // read from address 0 on, wrapping at 0x7FFF
    // A frame of this size needs more than the 5 ms used for the short transfers.
    ASSERT_EQ(transfer(tx, rx, 1000), 0);
    // The first two received bytes belong to the address, so register k arrives at k + 2. For k =
    // 40 the value is 281, stored as 25.
    for (size_t k = 0; k + 2 < rx.size(); ++k)
        ASSERT_EQ(rx[k + 2], static_cast<uint8_t>((k & 0x7FFF) * 7 + 1)) << k;
}

TEST_F(SideChannel, TransfersBeyondTheBufferSendNothing) {
    // One byte above the limit; the refusal has to come before any part of the frame goes out.
    std::vector<uint8_t> tx(kavrel::brdctl::kMaxFrameDataBytes + 1, 0), rx;
    EXPECT_EQ(transfer(tx, rx), KAVREL_BEYOND_LIMITS);
    EXPECT_TRUE(written().empty());
    // Either null pointer is refused as soon as the count is not 0.
    EXPECT_EQ(Config_Register_Write_Read(nullptr, 1, kTimeoutMs, rx.data()), KAVREL_BEYOND_LIMITS);
    EXPECT_EQ(Config_Register_Write_Read(tx.data(), 1, kTimeoutMs, nullptr), KAVREL_BEYOND_LIMITS);
}

// Pairs an emulator fault with the code it must produce; library codes and driver statuses share
// one return value.
struct FailureCase {
    const char* fault;
    int32_t status;
};

class Failures : public SideChannel, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(Failures, EndTheTransferWithTheirCode) {
    if (std::string_view(GetParam().fault) == "ftdi_write") KAVREL_VIRTUAL_FACE_ONLY("a partial write");
    ASSERT_EQ(kavrel_emu_fault(board, GetParam().fault, 0, 1), 0);
    std::vector<uint8_t> rx;
    EXPECT_EQ(transfer({0x12, 0x34}, rx), GetParam().status);
}

// A failing read passes the driver's status on, whereas a failing write shows up as a short write
// whatever its status was.
INSTANTIATE_TEST_SUITE_P(Faults, Failures,
                         ::testing::Values(FailureCase{"ftdi_queue", KAVREL_READ_TIMEOUT},  // the queue never fills
                                           FailureCase{"ftdi_write", KAVREL_SHORT_WRITE},
                                           FailureCase{"ftdi_read_short", KAVREL_SHORT_READ},
                                           FailureCase{"ftdi_read", FT_IO_ERROR},
                                           // the count check comes before the status
                                           FailureCase{"unplug", KAVREL_SHORT_WRITE}));

TEST_F(SideChannel, APortLeftInItsResetModeTimesOut) {
    // Outside synchronous bit-bang the written bytes return no samples, so the wait for them runs
    // into the timeout.
    ASSERT_EQ(FT_SetBitMode(port_c(), 0, FT_BITMODE_RESET), FT_OK);
    std::vector<uint8_t> rx;
    EXPECT_EQ(transfer({0x12}, rx), KAVREL_READ_TIMEOUT);
}

TEST_F(SideChannel, SetPortCWritesOneByte) {
    EXPECT_EQ(Set_PortC(0xE7), 0);
    EXPECT_EQ(written(), (std::vector<uint8_t>{0xE7}));
    UCHAR pins = 0;
    ASSERT_EQ(FT_GetBitMode(port_c(), &pins), FT_OK);
    // Bit 2 is masked out, so its level is not checked: 0xE7 without it is 0xE3.
    EXPECT_EQ(pins & 0xFB, 0xE3);
    KAVREL_VIRTUAL_FACE_ONLY("a partial write");
    ASSERT_EQ(kavrel_emu_fault(board, "ftdi_write", 0, 1), 0);
    EXPECT_EQ(Set_PortC(0xFF), KAVREL_SHORT_WRITE);
}

TEST_F(SideChannel, ClearBufferPurgesAllFourPorts) {
    ASSERT_EQ(Set_PortC(0xFF), 0);
    // Set_PortC leaves the sample of its byte unread, which gives the purge something to remove.
    ASSERT_EQ(queued(), 1u);
    EXPECT_EQ(KAVREL72BrdCtrl_Clear_Buffer(), 0);
    EXPECT_EQ(queued(), 0u);
}

// A failing port must not end the loop: ports A and B fail here, and port C behind them still has
// to be purged.
TEST_F(SideChannel, ClearBufferOrsTheFourStatusesAndPurgesEveryPort) {
    // A second board is plugged in just to obtain a genuine handle that was not opened, then
    // removed again.
    const int gone = kavrel_emu_plug("GONEGONE", 1);
    FT_HANDLE never_opened = 0;
    for (const auto& p : ftdi_listing())
        if (p.serial == "GONEGONEA") never_opened = p.handle;
    kavrel_emu_unplug(gone);
    ASSERT_EQ(Set_PortC(0xFF), 0);
    record().ftdi_handle[0] = 0;             // FT_INVALID_HANDLE (1)
    record().ftdi_handle[1] = never_opened;  // FT_DEVICE_NOT_OPENED (3)
    // 1 | 3 is 3, so the result tells that something failed but not which port or how many.
    EXPECT_EQ(KAVREL72BrdCtrl_Clear_Buffer(), FT_INVALID_HANDLE | FT_DEVICE_NOT_OPENED);
    EXPECT_EQ(queued(), 0u);  // port C was purged after the failures
}

TEST_F(SideChannel, WithoutACurrentBoardNothingIsSent) {
    // Removes the selection only; the ports stay open, so the refusal comes from the board check
    // and not from a dead handle.
    ctx().current_board = kavrel::brdctl::kNoBoard;
    std::vector<uint8_t> rx;
    EXPECT_EQ(transfer({0x12}, rx), KAVREL_NO_BOARD);
    EXPECT_EQ(Set_PortC(0xFF), KAVREL_NO_BOARD);
    EXPECT_EQ(KAVREL72BrdCtrl_Clear_Buffer(), KAVREL_NO_BOARD);
    EXPECT_TRUE(written().empty());
}

}  // namespace
