// The earlier board's bus behind its SPI bridge: the clock table at
// 0x801100 and the BER result block at 0x810000 with the two halves of the
// synthetic eye, as a transaction reaches them.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "kavrel/emu.h"
#include "support/avalon_bus.h"

namespace {

using Bytes = std::vector<uint8_t>;
using kavrel::test::avalon_bus;
using kavrel::test::set_avalon_bus;

constexpr uint32_t kClockTable = 0x801100;
constexpr uint32_t kBerBlock = 0x810000;
constexpr uint32_t kBlockBytes = 32768;
constexpr uint64_t kBitsPerPoint = uint64_t{1} << 36;

uint64_t le64(const Bytes& b, size_t at) {
    uint64_t v = 0;
    // Starts from the highest byte, so the byte at the lowest address ends up least significant.
    // Eight bytes must exist from at onwards.
    for (int i = 7; i >= 0; --i) v = v << 8 | b[at + i];
    return v;
}

Bytes clock_table(int board) {
    // The first call, with no buffer, only returns the size; the second fills a buffer of that
    // size.
    Bytes out(kavrel_emu_clock_table(board, nullptr, 0));
    kavrel_emu_clock_table(board, out.data(), out.size());
    return out;
}

class EarlierBoardBus : public ::testing::Test {
protected:
    void SetUp() override {
        kavrel_emu_unplug_all();
        // Kind 0 is the earlier board, the one with the clock table and the BER block on its bus.
        board = kavrel_emu_plug("EARLY001", 0);
    }
    void TearDown() override { kavrel_emu_unplug_all(); }

    // The whole block as the host's two block reads fetch it.
    Bytes block() {
        // 32000 and 768 bytes make up the 32768. Only the second read touches the last byte, so
        // both pieces come from the same half of the eye, and the next block() gets the other
        // half.
        Bytes all = avalon_bus(board, kBerBlock, 32000);
        const Bytes rest = avalon_bus(board, kBerBlock + 32000, kBlockBytes - 32000);
        all.insert(all.end(), rest.begin(), rest.end());
        return all;
    }
    // A record is 16 bytes, the error count and then the bit count, with 64 steps to a phase.
    // Phase 16, step 0 starts at byte 16384 and its bit count at 16392.
    static uint64_t errors(const Bytes& b, int phase, int step) { return le64(b, 16 * (64 * phase + step)); }
    static uint64_t bits(const Bytes& b, int phase, int step) { return le64(b, 16 * (64 * phase + step) + 8); }

    int board = -1;
};

TEST_F(EarlierBoardBus, AWriteAtTheTableStartReplacesTheTable) {
    set_avalon_bus(board, kClockTable, {1, 2, 3, 4, 5, 6});
    // A write inside the table patches it: 7 and 8 replace 5 and 6, and 9 extends it to seven
    // bytes.
    set_avalon_bus(board, kClockTable + 4, {7, 8, 9});
    EXPECT_EQ(clock_table(board), (Bytes{1, 2, 3, 4, 7, 8, 9}));
    // A write at the start drops the old table whole, so two bytes remain, and reads past them
    // give zeros.
    set_avalon_bus(board, kClockTable, {0xAA, 0xBB});
    EXPECT_EQ(clock_table(board), (Bytes{0xAA, 0xBB}));
    EXPECT_EQ(avalon_bus(board, kClockTable, 4), (Bytes{0xAA, 0xBB, 0, 0}));
}

TEST_F(EarlierBoardBus, TheBlockHoldsTheEyeLittleEndian) {
    const Bytes upper = block();
    // Default eye of channel 0: open at its centre phase 16, closed at phase 0.
    EXPECT_EQ(errors(upper, 16, 0), 0u);
    EXPECT_EQ(bits(upper, 16, 0), kBitsPerPoint);
    // 2^36 has only bit 36 set, which is 0x10 in the fifth byte when the lowest byte comes first.
    EXPECT_EQ(Bytes(upper.begin() + 16 * 64 * 16 + 8, upper.begin() + 16 * 64 * 16 + 16),
              (Bytes{0, 0, 0, 0, 0x10, 0, 0, 0}));
    EXPECT_GT(errors(upper, 0, 0), 0u);
    EXPECT_GT(errors(upper, 16, 63), 0u);
}

TEST_F(EarlierBoardBus, HalvesAlternateEachTimeAReadReachesTheLastByte) {
    // With the lower half open for just 2 steps, step 5 at the centre is clean in the upper half
    // and has errors in the lower, which tells the halves apart.
    ASSERT_EQ(kavrel_emu_set(board, "eye0_lower_height", 2), 0);
    // Reads that stop short of the end keep the half.
    EXPECT_EQ(avalon_bus(board, kBerBlock, 64), avalon_bus(board, kBerBlock, 64));
    int64_t lower = -1;
    ASSERT_EQ(kavrel_emu_get(board, "ber_lower_half", &lower), 0);
    EXPECT_EQ(lower, 0);

    // Three whole reads in a row give upper, lower and upper again, so their order matters.
    const Bytes upper = block();
    const Bytes lower_half = block();
    const Bytes upper_again = block();
    EXPECT_EQ(errors(upper, 16, 5), 0u);
    EXPECT_GT(errors(lower_half, 16, 5), 0u);
    EXPECT_EQ(upper_again, upper);
}

TEST_F(EarlierBoardBus, TheBlockFollowsTheChosenChannelAndIgnoresWrites) {
    ASSERT_EQ(kavrel_emu_set(board, "ber_eye_channel", 3), 0);
    // Moving channel 3's centre to phase 2 sets it apart from channel 0: phase 2 is now open and
    // phase 16, channel 0's default centre, is closed.
    ASSERT_EQ(kavrel_emu_set(board, "eye3_centre_phase", 2), 0);
    set_avalon_bus(board, kBerBlock, Bytes(16, 0xEE));
    const Bytes b = block();
    EXPECT_EQ(errors(b, 2, 0), 0u);
    EXPECT_GT(errors(b, 16, 0), 0u);
}

TEST_F(EarlierBoardBus, ARevisionDBoardHasNeither) {
    // The fixture's earlier board stays plugged, so the accesses must go by id. On this one the
    // write leaves no clock table and the block reads as zeros.
    const int revd = kavrel_emu_plug("RE10RARa", 1);
    set_avalon_bus(revd, kClockTable, {1, 2});
    EXPECT_EQ(clock_table(revd), Bytes{});
    EXPECT_EQ(avalon_bus(revd, kBerBlock, 16), Bytes(16, 0));
}

}  // namespace
