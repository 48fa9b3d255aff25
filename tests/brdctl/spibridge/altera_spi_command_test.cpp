// Altera_SPI_Command: the raw exchange on the current board's port A, as
// discovery left it, with the port in synchronous bit-bang.
#include <gtest/gtest.h>

#include <vector>

#include "kavrel/brdctl.h"
#include "kavrel/ftdi_d2xx.h"
#include "spi_wire.h"
#include "support/avalon_bus.h"
#include "support/discovered_board.h"

namespace {

using kavrel::test::ExchangeFault;
using kavrel::test::frame_data;
using kavrel::test::kSpiBridgePort;
using kavrel::test::port_log;
using kavrel::test::with_zeros;
using Bytes = std::vector<uint8_t>;

// The read of 4 bytes at 0x10 through both encodings.
const Bytes kReadRequest{0x7A, 0x7C, 0x00, 0x14, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x7B, 0x10};

// Gives each test a discovered board whose port A is already in bit-bang mode, since the raw
// command neither opens nor sets up the port.
class SpiCommand : public kavrel::test::DiscoveredBoardTest {
protected:
    void SetUp() override {
        DiscoveredBoardTest::SetUp();
        // The base set-up must run first, as the handle comes from the record it fills. Mask 0xFB
        // makes every pin but bit 2 an output, and in this mode each byte written queues one
        // sample to read.
        ASSERT_EQ(FT_SetBitMode(port_a(), 0xFB, FT_BITMODE_SYNC_BITBANG), FT_OK);
        // 0x4A, 0x7B and 0x4D must be escaped on the way back, which exercises both encodings;
        // 0x00 travels plain.
        kavrel::test::set_avalon_bus(board, 0x10, {0x4A, 0x7B, 0x00, 0x4D});
    }
    FT_HANDLE port_a() { return record().ftdi_handle[kSpiBridgePort]; }
    // The size of receive is the count asked for, so it must be set before the call.
    int32_t command(const Bytes& send, Bytes& receive) {
        return Altera_SPI_Command(static_cast<uint32_t>(send.size()), send.data(),
                                  static_cast<uint32_t>(receive.size()), receive.data());
    }
    DWORD queued() {
        DWORD n = 0;
        EXPECT_EQ(FT_GetQueueStatus(port_a(), &n), FT_OK);
        return n;
    }
};

TEST_F(SpiCommand, ReturnsTheBytesClockedInAfterTheRequest) {
    // 26 is 4 * 4 + 10, the room for an answer of four data bytes. The fill 0xEE does not occur in
    // the expected bytes, so a place left unwritten would show.
    Bytes receive(26, 0xEE);
    ASSERT_EQ(command(kReadRequest, receive), 0);
    EXPECT_EQ(frame_data(port_log(board)), with_zeros(kReadRequest, 26));
    // Two idle bytes, then the answer packet in both encodings, then idle.
    Bytes expected{0x4A, 0x4A, 0x7A, 0x4D, 0x6A, 0x7D, 0x5B, 0x00, 0x7B, 0x4D, 0x6D};
    // Escapes flip bit 5: 0x4A comes as 0x4D 0x6A and 0x7B as 0x7D 0x5B. The plain 0x7B marks the
    // last data byte. The eleven bytes so far are filled up with fifteen idle ones.
    expected.resize(26, 0x4A);
    EXPECT_EQ(receive, expected);
    EXPECT_EQ(queued(), 0u);
}

TEST_F(SpiCommand, SamplesLeftInTheQueueAreDiscardedFirst) {
    // Bit 0, the clock, stays high in all five bytes, so the bridge shifts nothing while five
    // samples pile up in the queue.
    const Bytes stale{0xF7, 0xF7, 0xF7, 0xF7, 0xFF};
    DWORD written = 0;
    ASSERT_EQ(FT_Write(port_a(), stale.data(), static_cast<DWORD>(stale.size()), &written), FT_OK);
    ASSERT_EQ(queued(), stale.size());
    kavrel_emu_ftdi_clear(board, kSpiBridgePort);
    Bytes receive(26);
    ASSERT_EQ(command(kReadRequest, receive), 0);
    // Samples left over would be taken for the start of the answer and shift these bytes, which
    // follow the two idle ones.
    EXPECT_EQ(Bytes(receive.begin() + 2, receive.begin() + 5), (Bytes{0x7A, 0x4D, 0x6A}));
    EXPECT_EQ(queued(), 0u);
}

TEST_F(SpiCommand, NothingToSendOrReceiveIsAnEmptyFrame) {
    // Null pointers are accepted as long as their counts are 0. The log then shows the select pin,
    // bit 3, going low and back up with no clock edge between.
    EXPECT_EQ(Altera_SPI_Command(0, nullptr, 0, nullptr), 0);
    EXPECT_EQ(port_log(board), (Bytes{0xF7, 0xFF}));
}

TEST_F(SpiCommand, UsesTheLibrarysSelectLine) {
    ctx().side_channel_select = 1;
    Bytes receive(26);
    ASSERT_EQ(command(kReadRequest, receive), 0);
    frame_data(port_log(board), 0x10);
    EXPECT_EQ(receive, Bytes(26, 0xFF));  // no bridge on select line 1
}

TEST_F(SpiCommand, RefusesWhatOneFrameCannotHoldAndSendsNothing) {
    Bytes send(40000, 0x00), receive(960);
    EXPECT_EQ(command(send, receive), KAVREL_BEYOND_LIMITS);
    // Sent and received bytes share one limit: 40000 + 960 is refused, 40000 + 959 = 40959 is
    // accepted.
    receive.resize(959);
    EXPECT_EQ(command(send, receive), 0);
    // The accepted frame above is in the log, so it is cleared before the refusals that must leave
    // it empty.
    kavrel_emu_ftdi_clear(board, kSpiBridgePort);
    EXPECT_EQ(Altera_SPI_Command(1, nullptr, 0, nullptr), KAVREL_BEYOND_LIMITS);
    EXPECT_EQ(Altera_SPI_Command(1, send.data(), 1, nullptr), KAVREL_BEYOND_LIMITS);
    // The buffers hold just 40000 and 959 bytes, so this must be refused from the counts, before
    // either is touched.
    EXPECT_EQ(Altera_SPI_Command(UINT32_MAX, send.data(), UINT32_MAX, receive.data()), KAVREL_BEYOND_LIMITS);
    EXPECT_TRUE(port_log(board).empty());
}

TEST_F(SpiCommand, NeedsACurrentBoard) {
    ASSERT_EQ(KAVREL72BrdCtrl_Close_Session(), 0);
    Bytes receive(26);
    EXPECT_EQ(command(kReadRequest, receive), KAVREL_NO_BOARD);
    EXPECT_TRUE(port_log(board).empty());
}

class SpiCommandFailures : public SpiCommand, public ::testing::WithParamInterface<ExchangeFault> {};

TEST_P(SpiCommandFailures, ReturnTheirCode) {
    ASSERT_EQ(kavrel_emu_fault(board, GetParam().fault, 0, 1), 0);
    Bytes receive(26);
    EXPECT_EQ(command(kReadRequest, receive), GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(Faults, SpiCommandFailures, ::testing::ValuesIn(kavrel::test::kExchangeFaults));

}  // namespace
