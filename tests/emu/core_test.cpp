// The virtual board's own contracts: ids, settings, faults, DDR, logs.
#include <gtest/gtest.h>

#include <vector>

#include "emu/transport/fx3_transport.h"
#include "kavrel/emu.h"

namespace {

// One bulk OUT transfer as the USB layer's virtual backend sends it.
bool write_to_ddr(int board, const std::vector<uint8_t>& bytes) {
    return kavrel::emu::transport::fx3_bulk_out(board, bytes);
}

// Both hooks unplug every board, because boards live in the emulator's global state and not in the
// fixture. A test therefore starts with none plugged and leaves none behind, and each test plugs
// what it needs and keeps the id itself.
class EmuCore : public ::testing::Test {
protected:
    void SetUp() override { kavrel_emu_unplug_all(); }
    void TearDown() override { kavrel_emu_unplug_all(); }
};

TEST_F(EmuCore, PlugChecksItsArgumentsAndNeverReusesIds) {
    // A null serial, a serial of five characters and a second argument of 2 are all refused; 0 and
    // 1 are the kinds these tests plug.
    EXPECT_EQ(kavrel_emu_plug(nullptr, 1), -1);
    EXPECT_EQ(kavrel_emu_plug("SHORT", 1), -1);
    EXPECT_EQ(kavrel_emu_plug("ABCDEFGH", 2), -1);
    const int a = kavrel_emu_plug("ABCDEFGH", 1);
    // The same serial is plugged twice on purpose: the id tells the boards apart, not the serial.
    const int b = kavrel_emu_plug("ABCDEFGH", 0);
    EXPECT_GE(a, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(kavrel_emu_unplug(a), 0);
    EXPECT_EQ(kavrel_emu_unplug(a), -1);
    kavrel_emu_unplug_all();
    // Even with nothing plugged the next id must lie above b, so an old id can't come to mean a
    // newer board.
    EXPECT_GT(kavrel_emu_plug("ABCDEFGH", 1), b);
}

TEST_F(EmuCore, SettingsAreNamed) {
    const int b = kavrel_emu_plug("ABCDEFGH", 1);
    int64_t v = -5;
    EXPECT_EQ(kavrel_emu_get(b, "family", &v), 0);
    EXPECT_EQ(kavrel_emu_set(b, "no_such_setting", 1), -1);
    EXPECT_EQ(kavrel_emu_get(b, "no_such_setting", &v), -1);
    EXPECT_EQ(kavrel_emu_set(b, "fx3_resets", 1), -1);  // read-only
    EXPECT_EQ(kavrel_emu_set(b, "fpga_configured", 1), -1);
    EXPECT_EQ(kavrel_emu_set(b, "firmware_type", 0x13), 0);
    EXPECT_EQ(kavrel_emu_get(b, "firmware_type", &v), 0);
    EXPECT_EQ(v, 0x13);
    EXPECT_EQ(kavrel_emu_get(b, "fx3_ram_entry", &v), 0);
    // On a freshly plugged board -1 stands for no entry, and the call itself still succeeds.
    EXPECT_EQ(v, -1);
    // Ids only go up and b is the newest, so b + 100 belongs to no board.
    EXPECT_EQ(kavrel_emu_set(b + 100, "firmware_type", 1), -1);
}

TEST_F(EmuCore, FaultKindsMustBeKnown) {
    const int rev_d = kavrel_emu_plug("ABCDEFGH", 1);
    EXPECT_EQ(kavrel_emu_fault(rev_d, "bulk_in", 0, 1), 0);
    EXPECT_EQ(kavrel_emu_fault(rev_d, "unplug", 3, 1), 0);
    EXPECT_EQ(kavrel_emu_fault(rev_d, "nonsense", 0, 1), -1);
    const int early = kavrel_emu_plug("ABCDEFGH", 0);
    EXPECT_EQ(kavrel_emu_fault(early, "bulk_in", 0, 1), -1);  // no FX3 there
}

// The operation counts size a sweep: an operation counted as number n from
// a point on is the one a fault armed there with after = n hits.
TEST_F(EmuCore, FaultKindsCountTheirOperationsArmedOrNot) {
    const int b = kavrel_emu_plug("ABCDEFGH", 1);
    EXPECT_EQ(kavrel_emu_fault_ops(b, "bulk_out"), 0u);
    const std::vector<uint8_t> page(4, 0x11);
    for (int i = 0; i < 3; ++i) write_to_ddr(b, page);
    EXPECT_EQ(kavrel_emu_fault_ops(b, "bulk_out"), 3u);
    // Both kinds watch the same transfers, so three writes count as 3 under each, while "control"
    // stays at 0.
    EXPECT_EQ(kavrel_emu_fault_ops(b, "bulk_out_short"), 3u);
    EXPECT_EQ(kavrel_emu_fault_ops(b, "control"), 0u);

    const uint64_t before = kavrel_emu_fault_ops(b, "bulk_out");
    // With after = 1 and a count of 1, one transfer passes, one fails and the next passes.
    // Counting from zero, before is 3, so number 3 passes, 4 fails and 5 passes. The failed one
    // counts too, which gives before + 3.
    ASSERT_EQ(kavrel_emu_fault(b, "bulk_out", 1, 1), 0);  // arming keeps the count
    EXPECT_TRUE(write_to_ddr(b, page));
    EXPECT_FALSE(write_to_ddr(b, page));  // number before + 1
    EXPECT_TRUE(write_to_ddr(b, page));
    EXPECT_EQ(kavrel_emu_fault_ops(b, "bulk_out"), before + 3);
    // An unknown kind, an unknown board and a null name also give 0, so a zero doesn't prove that
    // the kind exists.
    EXPECT_EQ(kavrel_emu_fault_ops(b, "nonsense"), 0u);
    EXPECT_EQ(kavrel_emu_fault_ops(b + 100, "bulk_out"), 0u);
    EXPECT_EQ(kavrel_emu_fault_ops(b, nullptr), 0u);
}

TEST_F(EmuCore, AShortBulkOutLandsItsFirstHalfAndReportsFailure) {
    const int b = kavrel_emu_plug("ABCDEFGH", 1);
    ASSERT_EQ(kavrel_emu_fault(b, "bulk_out_short", 0, 1), 0);
    // Half of six bytes is three: 34 12 78 land. Read as little-endian words they give 0x1234 and
    // then 0x0078, whose high byte keeps its zero.
    EXPECT_FALSE(write_to_ddr(b, {0x34, 0x12, 0x78, 0x56, 0xBC, 0x9A}));
    uint16_t words[3] = {};
    ASSERT_EQ(kavrel_emu_ddr_read(b, 0, words, 3), 3u);
    EXPECT_EQ(words[0], 0x1234);
    EXPECT_EQ(words[1], 0x0078);  // the second half never arrived
    EXPECT_EQ(words[2], 0);
    uint32_t length = 0;
    ASSERT_EQ(kavrel_emu_bulk_out_at(b, 0, &length), 0);
    // The log holds the bytes that landed, 3, not the 6 that were sent.
    EXPECT_EQ(length, 3u);
}

TEST_F(EmuCore, DdrHoldsWordsSparselyAndReadsZerosElsewhere) {
    const int b = kavrel_emu_plug("ABCDEFGH", 1);
    std::vector<uint16_t> words(4, 0xFFFF);
    // Addresses here count 16-bit words, so 4 GiB is 2^31 words. Starting two words before that,
    // only 2 of the 4 asked for are read.
    EXPECT_EQ(kavrel_emu_ddr_read(b, (uint64_t{1} << 31) - 2, words.data(), 4), 2u);  // ends at 4 GiB
    EXPECT_EQ(words[0], 0);
    // Doubled into a byte address, 2^63 would overflow 64 bits to 0, so the range must be checked
    // on the word number.
    EXPECT_EQ(kavrel_emu_ddr_read(b, uint64_t{1} << 63, words.data(), 4), 0u);  // no wrap to word 0
    EXPECT_EQ(kavrel_emu_ddr_read(b, 12345678, words.data(), 4), 4u);
    EXPECT_EQ(words, std::vector<uint16_t>(4, 0));
}

TEST_F(EmuCore, CaptureSourcesMustBeKnown) {
    const int b = kavrel_emu_plug("ABCDEFGH", 1);
    EXPECT_EQ(kavrel_emu_set_source(b, "ramp"), 0);
    EXPECT_EQ(kavrel_emu_set_source(b, "no such source"), -1);
    EXPECT_EQ(kavrel_emu_set_source(b, nullptr), -1);
}

TEST_F(EmuCore, LogsOfAnUnknownBoardAreEmpty) {
    // This test plugs nothing, so 42 can't be the id of a board.
    kavrel_emu_access a{};
    EXPECT_EQ(kavrel_emu_access_count(42), 0u);
    EXPECT_EQ(kavrel_emu_access_at(42, 0, &a), -1);
    uint32_t value = 0;
    EXPECT_EQ(kavrel_emu_register(42, 0, &value), -1);
}

}  // namespace
