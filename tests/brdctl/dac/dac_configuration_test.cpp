// DAC session configuration through its export: the register sequence of
// both transmitter layouts, the multiframe word, lane inversion, the host's
// register list, skip, limits and failures.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "dac_fixture.h"
#include "brdctl/dac/dac_state.h"
#include "support/virtual_board.h"

namespace kavrel::test {
namespace {

using W = RegisterWrite;

// Configures a DAC session from name/value lists and a settings structure, then compares the
// register writes, the stored session state and the printed text with exact expectations. The
// lists choose between a packed register layout and one with a separate register per value. A
// configuration checks its limits first, then writes the registers in a fixed order, and marks the
// session configured only when the writes succeed. The tests preset the state they expect to
// change, since an untouched zero would prove nothing. Order matters in the failure tests:
// initialise, clear the log, arm the fault, configure.
class DacConfiguration : public DacTest {
protected:
    // Returns the last value written to the address, so repeated configurations in one test see
    // the newest. It gives 0 for an address not written at all; use was_written to tell the two
    // apart.
    uint32_t written(uint32_t address) {
        uint32_t v = 0;
        for (const auto& w : register_writes(board))
            if (w.address == address) v = w.value;
        return v;
    }
    bool was_written(uint32_t address) {
        for (const auto& w : register_writes(board))
            if (w.address == address) return true;
        return false;
    }
};

// Callers hand this structure over by pointer, so the offsets are part of the interface. Two
// single bytes end at 26, and the 8-byte alignment of the first field pads the size to 32.
TEST(DacSessionSettingsLayout, NaturalAlignmentInFieldOrder) {
    EXPECT_EQ(offsetof(DacSessionSettings, settings_value), 0u);
    EXPECT_EQ(offsetof(DacSessionSettings, numberofbits), 8u);
    EXPECT_EQ(offsetof(DacSessionSettings, settings_word2), 12u);
    EXPECT_EQ(offsetof(DacSessionSettings, settings_word3), 16u);
    EXPECT_EQ(offsetof(DacSessionSettings, settings_word4), 20u);
    EXPECT_EQ(offsetof(DacSessionSettings, settings_byte1), 24u);
    EXPECT_EQ(offsetof(DacSessionSettings, trigger_flags), 25u);
    EXPECT_EQ(sizeof(DacSessionSettings), 32u);
}

TEST_F(DacConfiguration, PackedLayoutInOrderThenTheRegisterList) {
    // Any non-zero position will do: configuring has to set it back to 0.
    brdctl::dac_state().dac_upload_position = 77;
    // Register_Config holds address:value:bytes entries. The trailing 7 is no complete triple and
    // is dropped, so just two entries are printed and written.
    const ParameterLists extra{{"Lane Mapping", "lane0:2,lane3:0"},
                               {"Invert Sync Polarity", "1"},
                               {"Invert Serdes Data", "1"},
                               {"Register_Config", "0x420010:1:4,0x20004:0x2:2,7"}};
    ASSERT_EQ(run_configuration(extra), 0);
    // Lane checksums: F+K+L+M+N+N'+S+CS+HD+SCR+SUBCLASS-6 = 70, plus the lane.
    const std::vector<W> expected = {
        {0x4C000, 0},          {0x44000, 3},          {0x64000, 1},          {0x68000, 0xFF},
        {0x2000C, 0x4000F},    {0x40004, 0},          {0x40008, 0},          {0x4000C, 0},
        {0x40010, 0},          {0x40014, 2},          {0x40018, 2},          {0x4001C, 2},
        {0x40020, 2},          {0x40094, 0x011F0183}, {0x40098, 0x80202F0F}, {0x400A0, 0x03020100},
        {0x400A4, 0x07060504}, {0x400B0, 0x49484746}, {0x400B4, 0x4D4C4B4A}, {0x400C0, 60},
        {0x40400, 3},          {0x40404, 1},          {0x40050, 1},          {0x40054, 2},
        {0x420010, 1},         {0x20004, 0},  // two bytes of 2: its upper half
    };
    // Compares the order as well as the values; the host's own registers must come last, after the
    // whole link is set up.
    EXPECT_EQ(register_writes(board), expected);
    // The log keeps the length of each access, which tells this two-byte write of 2 from a
    // four-byte write of 0.
    EXPECT_EQ(access_log(board).back().length, 2u);
    EXPECT_EQ(printed,
              "\nconfigreg[0] = 0x420010\nconfigval[0] = 1\nconfigval_byte[0] = 4"
              "\nconfigreg[1] = 0x20004\nconfigval[1] = 2\nconfigval_byte[1] = 2");
    const auto& r = record();
    // Mode 2 is set by a completed configuration; a failed or skipped one leaves the mode as it
    // was.
    EXPECT_EQ(r.session_mode, 2);
    EXPECT_EQ(r.dac_chunk_index, 1u);
    EXPECT_EQ(r.dac_stream_active, 0);
    EXPECT_EQ(brdctl::dac_state().dac_upload_position, 0u);
    EXPECT_EQ(r.dac_settings_value, 1.5);
    EXPECT_EQ(r.dac_numberofbits, 16);
}

// Each lane has four registers, lane n starting at 0x40800 + n x 0x40. Lane 1 differs from lane 0
// in the lane number (0x181 against 0x81) and in the checksum: two lanes fewer than in the packed
// test lower 70 to 68, so the lanes get 0x44 and 0x45. The old-firmware setting does not remove
// them in this layout.
TEST_F(DacConfiguration, SeparateRegisterLayoutWithPerLaneData) {
    ASSERT_EQ(run_configuration({{"IP Selection", "1"}, {"JESD IP Core_L", "2"}, {"Use Old MC Firmware", "1"}}), 0);
    const std::vector<W> expected = {
        {0x64000, 0},          {0x68000, 0},          {0x2000C, 15},  // K x F / 4 = 16, b = 16: r = 0
        {0x40010, 0},          {0x40020, 2},          {0x40030, 1},          {0x40040, 31},
        {0x40050, 1},          {0x40060, 1},          {0x40070, 15},         {0x40080, 15},
        {0x40090, 0},          {0x400A0, 1},          {0x400C0, 0},          {0x400F0, 1},
        {0x40800, 0x81},       {0x40810, 0x011F010F}, {0x40820, 0x2F208000}, {0x40830, 0x440000},
        {0x40840, 0x181},      {0x40850, 0x011F010F}, {0x40860, 0x2F208000}, {0x40870, 0x450000},
        {0x400B0, 1},
    };
    EXPECT_EQ(register_writes(board), expected);
}

TEST_F(DacConfiguration, MultiframeWordAndLaneInversion) {
    struct Case {
        const char *f, *k, *l;
        uint32_t word;
    } cases[] = {
        {"2", "32", "4", 4 * 65536 + 15},  // t 16, b 12, r 12
        {"1", "32", "8", 6 * 65536 + 7},   // t 8, b 10, r 2
        {"2", "16", "2", 7},               // t 8, b 16, r 0
        {"1", "4", "1", 0},                // t 1: every boundary is whole
        {"2", "32", "3", 15},              // no boundary for 3 lanes
    };
    // With t = K x F / 4 and r = b mod t, the low half is t - 1 and the high half is t - r, or 0
    // when r is 0. For F 2, K 32, L 4: t = 16, b = 12, r = 12, giving 4 and 15.
    for (const auto& c : cases) {
        ASSERT_EQ(run_configuration({{"JESD IP Core_F", c.f}, {"JESD IP Core_K", c.k}, {"JESD IP Core_L", c.l}}), 0);
        EXPECT_EQ(written(0x2000C), c.word) << c.f << " " << c.k << " " << c.l;
    }
    struct Inversion {
        const char *individual, *data;
        uint32_t mask;
    } inversions[] = {{"0", "1", 0xFF}, {"0", "2", 0}, {"1", "0x5A", 0}, {"1", "90", 0x5A}, {"2", "1", 0}};
    // Without individual inversion, exactly 1 inverts all eight lanes. With it the text is a
    // decimal mask: 90 gives 0x5A, while 0x5A stops at the x and gives 0. Other modes invert
    // nothing.
    for (const auto& c : inversions) {
        const ParameterLists lists{{"Enable Individual Lane Inversion", c.individual}, {"Invert Serdes Data", c.data}};
        ASSERT_EQ(run_configuration(lists), 0);
        EXPECT_EQ(written(0x68000), c.mask) << c.individual << " " << c.data;
    }
}

TEST_F(DacConfiguration, OldFirmwareSkipsLaneIdentifiersAndChecksums) {
    ASSERT_EQ(run_configuration({{"Use Old MC Firmware", "1"}}), 0);
    // Needs was_written, because a value of 0 from written could also mean that the register was
    // written with 0.
    for (const uint32_t a : {0x400A0u, 0x400A4u, 0x400B0u, 0x400B4u}) EXPECT_FALSE(was_written(a)) << std::hex << a;
    // A register later in the sequence is still written, so the setting leaves out these four and
    // does not end the configuration early.
    EXPECT_TRUE(was_written(0x400C0));
}

TEST_F(DacConfiguration, SkipTakesTheSettingsOnly) {
    record().session_mode = -1;
    // K = 0 would be refused by the K x F limit, so success shows that skipping comes before the
    // link parameters are checked.
    ASSERT_EQ(run_configuration({{"Skip Reconfig", "1"}, {"JESD IP Core_K", "0"}}, dac_settings(12, 0x82)), 0);
    EXPECT_TRUE(register_writes(board).empty());
    EXPECT_EQ(record().dac_numberofbits, 12);
    EXPECT_EQ(record().dac_trigger_flags, 0x82);
    EXPECT_EQ(record().session_mode, -1);
}

// K x F must reach 4, or the multiframe would hold no whole 4-byte word. The product is taken in
// 32 bits, so 0x80000000 x 2 wraps to 0 and is refused as well.
TEST_F(DacConfiguration, RefusedBeforeAnyWrite) {
    struct Case {
        const char* why;
        ParameterLists extra;
    } cases[] = {
        {"K x F below 4", {{"JESD IP Core_K", "1"}, {"JESD IP Core_F", "3"}}},
        {"K x F wrapping below 4", {{"JESD IP Core_K", "0x80000000"}, {"JESD IP Core_F", "2"}}},
        {"more lanes than the transmitter", {{"IP Selection", "1"}, {"JESD IP Core_L", "9"}}},
        {"31 register triples", {{"Register_Config", repeated("1:2:4", 31)}}},
    };
    for (const auto& c : cases) {
        // Zeroes the records, so the 0 expected below shows that the 12 bits of the refused
        // settings were not stored.
        brdctl::reset_library();
        brdctl::dac_state().dac_upload_position = 5;
        EXPECT_EQ(run_configuration(c.extra, dac_settings(12)), KAVREL_BEYOND_LIMITS) << c.why;
        EXPECT_TRUE(register_writes(board).empty()) << c.why;
        EXPECT_EQ(record().dac_numberofbits, 0) << c.why;
        EXPECT_EQ(record().session_mode, 0) << c.why;
        // The upload position is cleared even for a refused configuration, unlike the rest of the
        // session state.
        EXPECT_EQ(brdctl::dac_state().dac_upload_position, 0u) << c.why;
    }
    // The separate layout with 8 lanes is the largest it takes.
    EXPECT_EQ(run_configuration({{"IP Selection", "1"}, {"JESD IP Core_L", "8"}}), 0);
    // The settings pointer is needed in any case and gives the same code as a limit.
    EXPECT_EQ(KAVREL72BrdCtrl_Configure_KAVREL72_DAC_Session(nullptr), KAVREL_BEYOND_LIMITS);
}

TEST_F(DacConfiguration, FailingWriteLeavesTheSessionUnconfigured) {
    // The number of writes that succeed first: none, a few, and nearly the whole sequence.
    for (const uint32_t after : {0u, 5u, 20u}) {
        brdctl::reset_library();
        record().session_mode = -1;
        ParameterLists lists = dac_link_lists();
        // Done step by step because the fault has to be armed between initialising and
        // configuring; armed earlier, it could hit a write of the initialisation.
        ASSERT_EQ(KAVREL72BrdCtrl_Initialize_DAC_Session(lists.names.data(), lists.values.data()), 0);
        kavrel_emu_access_clear(board);
        ASSERT_EQ(kavrel_emu_fault(board, "register_write", after, 1), 0);
        const DacSessionSettings s = dac_settings();
        EXPECT_EQ(KAVREL72BrdCtrl_Configure_KAVREL72_DAC_Session(&s), HOSTLINK_WRITE_FAILED) << after;
        EXPECT_EQ(register_writes(board).size(), after) << "nothing after the failing write";
        // The registers already written stay as they are, and the unchanged -1 is what marks the
        // session as not usable.
        EXPECT_EQ(record().session_mode, -1);
        // Disarms the fault so that the next round starts counting afresh.
        kavrel_emu_fault(board, "register_write", 0, 0);
    }
}

TEST_F(DacConfiguration, NoCurrentBoard) {
    // Closed first, so that the log clear below also removes any access made by the close.
    ASSERT_EQ(KAVREL72BrdCtrl_Close_Session(), 0);
    brdctl::dac_state().dac_upload_position = 9;
    kavrel_emu_access_clear(board);
    const DacSessionSettings s = dac_settings();
    EXPECT_EQ(KAVREL72BrdCtrl_Configure_KAVREL72_DAC_Session(&s), KAVREL_NO_BOARD);
    // The position is reset before the board check, so it is 0 although the call fails.
    EXPECT_EQ(brdctl::dac_state().dac_upload_position, 0u);
    EXPECT_TRUE(access_log(board).empty());
}

}  // namespace
}  // namespace kavrel::test
