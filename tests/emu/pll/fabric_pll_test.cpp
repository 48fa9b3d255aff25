// The virtual fabric PLL, MIF memory and reference clock, driven through
// plain register transfers as a host would.
#include <vector>

#include "kavrel/emu.h"
#include "support/virtual_board.h"

namespace {

using namespace kavrel::test;

using FabricPll = OpenBoardTest;

TEST_F(FabricPll, StatusReadsDoneOnlyAfterAStartAndTheSetReads) {
    EXPECT_EQ(bus_read(0x801004), 0u);
    // With 2 set, the first two status reads after a start give 0 and later ones give 1.
    ASSERT_EQ(kavrel_emu_set(board, "pll_lock_after_reads", 2), 0);
    bus_write(0x801014, 0x80404);
    bus_write(0x801008, 1);
    // A braced list evaluates its elements left to right, so the four reads happen in the order
    // compared.
    EXPECT_EQ((std::vector<uint32_t>{bus_read(0x801004), bus_read(0x801004), bus_read(0x801004), bus_read(0x801004)}),
              (std::vector<uint32_t>{0, 0, 1, 1}));
    // A new start begins a new count.
    bus_write(0x801008, 1);
    // Had the old count gone on, this read would give 1.
    EXPECT_EQ(bus_read(0x801004), 0u);
    EXPECT_EQ(setting(board, "pll_starts"), 2);
    EXPECT_EQ(setting(board, "pll_counter"), 0x80404);
}

TEST_F(FabricPll, MifMemoryKeepsTheLastTransferAsSent) {
    const std::vector<uint8_t> first{1, 2, 3, 4, 5, 6, 7, 8};
    const std::vector<uint8_t> second{9, 10, 11, 12};
    ASSERT_EQ(Write_U32_register(0x801100, first.data(), 8), 0);
    // The shorter transfer replaces the whole content: the length becomes 4, and nothing of the
    // first eight bytes remains.
    ASSERT_EQ(Write_U32_register(0x801100, second.data(), 4), 0);

    uint8_t out[2] = {};
    EXPECT_EQ(kavrel_emu_mif_memory(board, out, sizeof out), 4u);  // whole length, part copied
    EXPECT_EQ((std::vector<uint8_t>(out, out + 2)), (std::vector<uint8_t>{9, 10}));
    // The 0xEE filler proves that the two zeros past the stored four bytes come from the read
    // itself.
    uint8_t answered[6] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    ASSERT_EQ(Read_U32_register(0x801100, answered, sizeof answered), 0);
    EXPECT_EQ((std::vector<uint8_t>(answered, answered + 6)), (std::vector<uint8_t>{9, 10, 11, 12, 0, 0}));
    EXPECT_EQ(kavrel_emu_mif_memory(board + 1000, nullptr, 0), 0u);
}

TEST_F(FabricPll, ReferenceClockReadsItsSetting) {
    // The value needs 33 bits; the register returns the low 32, so the leading 1 is lost.
    ASSERT_EQ(kavrel_emu_set(board, "reference_clock", 0x1'2345'6789), 0);
    EXPECT_EQ(bus_read(0x801200), 0x23456789u);
}

}  // namespace
