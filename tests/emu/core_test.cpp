// The virtual board's own contracts: ids, settings, faults, DDR, logs.
#include <gtest/gtest.h>

#include <vector>

#include "kavrel/emu.h"

namespace {

class EmuCore : public ::testing::Test {
protected:
    void SetUp() override { kavrel_emu_unplug_all(); }
    void TearDown() override { kavrel_emu_unplug_all(); }
};

TEST_F(EmuCore, PlugChecksItsArgumentsAndNeverReusesIds) {
    EXPECT_EQ(kavrel_emu_plug(nullptr, 1), -1);
    EXPECT_EQ(kavrel_emu_plug("SHORT", 1), -1);
    EXPECT_EQ(kavrel_emu_plug("ABCDEFGH", 2), -1);
    const int a = kavrel_emu_plug("ABCDEFGH", 1);
    const int b = kavrel_emu_plug("ABCDEFGH", 0);
    EXPECT_GE(a, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(kavrel_emu_unplug(a), 0);
    EXPECT_EQ(kavrel_emu_unplug(a), -1);
    kavrel_emu_unplug_all();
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
    EXPECT_EQ(v, -1);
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

TEST_F(EmuCore, DdrHoldsWordsSparselyAndReadsZerosElsewhere) {
    const int b = kavrel_emu_plug("ABCDEFGH", 1);
    std::vector<uint16_t> words(4, 0xFFFF);
    EXPECT_EQ(kavrel_emu_ddr_read(b, (uint64_t{1} << 31) - 2, words.data(), 4), 2u);  // ends at 4 GiB
    EXPECT_EQ(words[0], 0);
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
    kavrel_emu_access a{};
    EXPECT_EQ(kavrel_emu_access_count(42), 0u);
    EXPECT_EQ(kavrel_emu_access_at(42, 0, &a), -1);
    uint32_t value = 0;
    EXPECT_EQ(kavrel_emu_register(42, 0, &value), -1);
}

}  // namespace
