// The earlier board's two paths to the SPI bridge on port A: the clock
// configuration's table write in bit-bang, and the serial-engine exchange
// of the BER scan's block reads, byte for byte as the port took them.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "support/earlier_board.h"

namespace {

using Bytes = std::vector<uint8_t>;
using kavrel::test::kPortA;

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes clock_table(int board) {
    Bytes out(kavrel_emu_clock_table(board, nullptr, 0));
    kavrel_emu_clock_table(board, out.data(), out.size());
    return out;
}

class ClockConfiguration : public kavrel::test::EarlierBoardTest {
protected:
    void SetUp() override {
        EarlierBoardTest::SetUp();
        bitbang_port_a();
    }
    const int32_t table[3] = {0x12345, -1, 0x00FF};
};

TEST_F(ClockConfiguration, WritesTheLow16BitsOfEachWordLowByteFirst) {
    EXPECT_EQ(KAVREL72BrdCtrl_Configure_PLL(1, table, 3, 1), 0);
    EXPECT_EQ(clock_table(board), (Bytes{0x45, 0x23, 0xFF, 0xFF, 0xFF, 0x00}));
}

struct ModeCase {
    int32_t mode;
    int32_t result;
};

class Modes : public ClockConfiguration, public ::testing::WithParamInterface<ModeCase> {};

// An unknown mode is refused only after the table went out.
TEST_P(Modes, AnswerAfterTheTableWrite) {
    EXPECT_EQ(KAVREL72BrdCtrl_Configure_PLL(GetParam().mode, table, 2, 1), GetParam().result);
    EXPECT_EQ(clock_table(board), (Bytes{0x45, 0x23, 0xFF, 0xFF}));
}

INSTANTIATE_TEST_SUITE_P(Values, Modes,
                         ::testing::Values(ModeCase{1, 0}, ModeCase{2, 0}, ModeCase{3, 0},
                                           ModeCase{0, KAVREL_BAD_PLL_MODE}, ModeCase{4, KAVREL_BAD_PLL_MODE}));

TEST_F(ClockConfiguration, ANotReadyClockIsWaitedForTwoSeconds) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(KAVREL72BrdCtrl_Configure_PLL(1, table, 1, 0), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
    EXPECT_EQ(clock_table(board), (Bytes{0x45, 0x23}));
}

TEST_F(ClockConfiguration, TablesBeyondTheLimitAreRefusedBeforeAnything) {
    const std::vector<int32_t> long_table(501, 1);
    EXPECT_EQ(KAVREL72BrdCtrl_Configure_PLL(1, long_table.data(), 501, 0), KAVREL_BEYOND_LIMITS);
    EXPECT_EQ(KAVREL72BrdCtrl_Configure_PLL(1, table, -1, 0), KAVREL_BEYOND_LIMITS);
    EXPECT_EQ(KAVREL72BrdCtrl_Configure_PLL(1, nullptr, 1, 0), KAVREL_BEYOND_LIMITS);
    EXPECT_EQ(all_written(), Bytes{});
    EXPECT_EQ(KAVREL72BrdCtrl_Configure_PLL(1, long_table.data(), 500, 1), 0);
    EXPECT_EQ(clock_table(board).size(), 1000u);
}

TEST_F(ClockConfiguration, FailuresOfTheTransactionAreReturned) {
    ASSERT_EQ(kavrel_emu_fault(board, "spi_idle", 0, 1), 0);
    EXPECT_EQ(KAVREL72BrdCtrl_Configure_PLL(1, table, 3, 1), KAVREL_NO_START_OF_PACKET);
    EXPECT_EQ(clock_table(board), Bytes{});
    ASSERT_EQ(kavrel_emu_fault(board, "ftdi_write", 0, 1), 0);
    EXPECT_EQ(KAVREL72BrdCtrl_Configure_PLL(1, table, 3, 1), KAVREL_SHORT_WRITE);
    ASSERT_EQ(KAVREL72BrdCtrl_Close_Session(), 0);
    EXPECT_EQ(KAVREL72BrdCtrl_Configure_PLL(1, table, 3, 1), KAVREL_NO_BOARD);
}

TEST_F(ClockConfiguration, TheReferenceClockIsNotMeasured) {
    uint64_t measurement = 77;
    EXPECT_EQ(KAVREL72BrdCtrl_Reference_Clock_Frequency(&measurement), 0);
    EXPECT_EQ(measurement, 0u);
    EXPECT_EQ(KAVREL72BrdCtrl_Reference_Clock_Frequency(nullptr), KAVREL_BEYOND_LIMITS);
}

class SerialEngine : public kavrel::test::EarlierBoardTest {
protected:
    // One exchange as the port must see it: select with the clock low, the
    // request, one pulse, 64768 bytes clocked in at once, seven pulses.
    static Bytes exchange(const Bytes& request) {
        const auto last = static_cast<uint8_t>(request.size() - 1);
        const Bytes pulse{0x80, 0xF7, 0xFB, 0x80, 0xF6, 0xFB};
        Bytes out = Bytes{0x80, 0xF6, 0xFB, 0x11, last, 0x00} + request + pulse + Bytes{0x24, 0xFF, 0xFC, 0x87};
        for (int i = 0; i < 7; ++i) out = out + pulse;
        return out;
    }
};

TEST_F(SerialEngine, TheResultBlockIsReadIn32000And768Bytes) {
    ASSERT_EQ(KAVREL72BrdCtrl_BERB_EyeQ(0, 0, ".", 3), 0);

    const Bytes set_up{0x80, 0xFF, 0xFB, 0x8A, 0x86, 0x00, 0x00, 0x85};
    // Reads (0x14) of 0x7D00 bytes at 0x810000 and of 0x300 at 0x817D00;
    // 0x7D goes escaped as 7D 5D, and 0x7B comes before the last byte.
    const Bytes first{0x7A, 0x7C, 0x00, 0x14, 0x00, 0x7D, 0x5D, 0x00, 0x00, 0x81, 0x00, 0x7B, 0x00};
    const Bytes second{0x7A, 0x7C, 0x00, 0x14, 0x00, 0x03, 0x00, 0x00, 0x81, 0x7D, 0x5D, 0x7B, 0x00};
    EXPECT_EQ(kavrel::test::ftdi_written(board, kPortA), set_up + exchange(first) + exchange(second));
}

TEST_F(SerialEngine, ThePortGoesBackToBitBangAfterTheReads) {
    ASSERT_EQ(KAVREL72BrdCtrl_BERB_EyeQ(0, 0, ".", 3), 0);
    const kavrel_emu_ftdi_port s = port_state(kPortA);
    EXPECT_EQ(s.mode, FT_BITMODE_SYNC_BITBANG);
    EXPECT_EQ(s.direction, 0xFB);
    EXPECT_EQ(s.config.baud_rate, 8000000u);
    EXPECT_EQ(s.config.latency_ms, 2);
    EXPECT_EQ(ctx().spi_transport_mode, 0);
    EXPECT_EQ(ctx().side_channel_select, 0);
}

}  // namespace
