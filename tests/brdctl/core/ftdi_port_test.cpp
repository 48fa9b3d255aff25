// The shared FTDI helpers of the board library on a virtual port: the
// standard initialisation and the timed read loop.
#include <gtest/gtest.h>

#include <vector>

#include "brdctl/core/ftdi_port.h"
#include "kavrel/brdctl.h"
#include "kavrel/emu.h"
#include "support/ftdi_listing.h"

namespace {

using kavrel::brdctl::read_exactly;
using kavrel::brdctl::standard_ftdi_init;

constexpr int kPortA = 0;

class FtdiPort : public ::testing::Test {
protected:
    void SetUp() override {
        kavrel_emu_unplug_all();
        board = kavrel_emu_plug("RE10RARa", 1);
        port = kavrel::test::listed_handle("RE10RARaA");
        ASSERT_NE(port, 0u);
    }
    void TearDown() override { kavrel_emu_unplug_all(); }

    kavrel_emu_ftdi_port state() {
        kavrel_emu_ftdi_port s{};
        EXPECT_EQ(kavrel_emu_ftdi_port_state(board, kPortA, &s), 0);
        return s;
    }
    // Queues n pin samples: in synchronous bit-bang each byte written returns one.
    void queue_samples(size_t n) {
        ASSERT_EQ(FT_SetBitMode(port, 0xFF, FT_BITMODE_SYNC_BITBANG), FT_OK);
        std::vector<uint8_t> bytes(n);
        for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i);
        DWORD written = 0;
        ASSERT_EQ(FT_Write(port, bytes.data(), static_cast<DWORD>(n), &written), FT_OK);
    }
    DWORD queued() {
        DWORD n = 0;
        EXPECT_EQ(FT_GetQueueStatus(port, &n), FT_OK);
        return n;
    }

    int board = -1;
    FT_HANDLE port = 0;
};

TEST_F(FtdiPort, StandardInitialisationSetsEveryValue) {
    queue_samples(3);
    ASSERT_EQ(FT_SetChars(port, 'x', 1, 'y', 1), FT_OK);
    ASSERT_EQ(standard_ftdi_init(port), FT_OK);
    const auto s = state();
    EXPECT_EQ(s.resets, 1u);
    EXPECT_EQ(s.config.in_transfer_size, 65536u);
    EXPECT_EQ(s.config.out_transfer_size, 65536u);
    EXPECT_EQ(s.config.event_enable, 0);
    EXPECT_EQ(s.config.error_enable, 0);
    EXPECT_EQ(s.config.read_timeout_ms, 2000u);
    EXPECT_EQ(s.config.write_timeout_ms, 1000u);
    EXPECT_EQ(s.config.latency_ms, 16);
    EXPECT_EQ(s.queued, 0u);
}

TEST_F(FtdiPort, StandardInitialisationStopsAtTheFirstFailure) {
    // Reset, transfer sizes and characters get through; the time-outs fail.
    ASSERT_EQ(kavrel_emu_fault(board, "unplug", 3, 1), 0);
    EXPECT_EQ(standard_ftdi_init(port), FT_IO_ERROR);
    const auto s = state();
    EXPECT_EQ(s.config.in_transfer_size, 65536u);
    EXPECT_EQ(s.config.read_timeout_ms, 1000u);
    EXPECT_EQ(standard_ftdi_init(0), FT_INVALID_HANDLE);
}

TEST_F(FtdiPort, ReadLoopTakesExactlyTheCountEvenWithMoreQueued) {
    // More than 65536 bytes: the bulk phase must not read past the caller's
    // buffer although the queue holds more than it needs.
    queue_samples(70010);
    std::vector<uint8_t> out(70000);
    ASSERT_EQ(read_exactly(port, out, 50), KAVREL_OK);
    EXPECT_EQ(out[1], 0x00);  // sample before byte 1 = byte 0
    EXPECT_EQ(out[69999], static_cast<uint8_t>(69998));
    EXPECT_EQ(queued(), 10u);
}

TEST_F(FtdiPort, ReadLoopTimesOutWhenTheRestNeverArrives) {
    queue_samples(3);
    std::vector<uint8_t> out(5);
    EXPECT_EQ(read_exactly(port, out, 2), KAVREL_READ_TIMEOUT);
    EXPECT_EQ(queued(), 0u);  // the last read took what there was
}

TEST_F(FtdiPort, ReadLoopPassesAFailingQueryOn) {
    std::vector<uint8_t> out(1);
    EXPECT_EQ(read_exactly(0, out, 2), FT_INVALID_HANDLE);
    ASSERT_EQ(kavrel_emu_unplug(board), 0);
    EXPECT_EQ(read_exactly(port, out, 2), FT_DEVICE_NOT_OPENED);
}

}  // namespace
