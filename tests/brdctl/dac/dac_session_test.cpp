// DAC session initialisation through its export: session start, every key
// of the table, the structured values, the five absent-key defaults, kept
// fields and the limits.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kavrel/brdctl.h"
#include "support/session_test.h"

namespace {

using kavrel::brdctl::BoardRecord;
using kavrel::test::first;
using kavrel::test::KeyCase;
using kavrel::test::ParameterLists;
using kavrel::test::record_difference;
using kavrel::test::RecordField;
using kavrel::test::repeated;
using R = BoardRecord;

// Binds the shared session fixture to the DAC export through the template argument. Tests use
// initialize() and read the outcome in record(); those that need their own buffers or a null list
// call the export directly.
class DacSession : public kavrel::test::SessionTest<&KAVREL72BrdCtrl_Initialize_DAC_Session> {
protected:
    // A session that sets every field the start and the defaults leave alone.
    ParameterLists full_lists() {
        // The values are non-zero, so a field that a later session clears shows up when records
        // are compared. Lane mapping and bit packing get two entries each, which
        // KeptFieldsSurviveASecondSession counts.
        return {{"JESD IP Core_F", "1"},      {"JESD IP Core_L", "4"},        {"Number of Bits", "14"},
                {"Transceiver Mode", "1"},    {"Invert Serdes Data", "3"},    {"Lane Mapping", "lane0:2,lane1:3"},
                {"Register_Config", "1:2:4"}, {"Format Pattern", "1,-1,2,-2"}, {"Number of Channels", "2"},
                {"Bit Packing Format Pattern", "C1S1[13:0],C2S1[13:0]"},      {"Fabric PLL Counter", "0x80808"}};
    }
};

// Puts wrong values into the fields first, so that those read afterwards come from the session's
// start and not from a zeroed record. Lane sync starts at 1, so it is the one set to 0 beforehand.
TEST_F(DacSession, StartValuesHoldWhateverCameBefore) {
    BoardRecord& r = record();
    r.dac_formatpattern_count = 3;
    // The last slots of the tables, which hold 1000 entries and 100 channel counts. A clear that
    // went only as far as the old count of 3 would leave these at 5.
    r.dac_formatpattern_channel[999] = 5;
    r.dac_formatpattern_index[999] = 5;
    r.dac_formatpattern_channel_count[99] = 5;
    r.dac_register_config_given = 1;
    r.dac_sysrefbasedtrigger = 1;
    r.leddebug = 1;
    r.dac_sysrefbasedmasterslavetrigger = 1;
    r.dac_selftriggering = 1;
    r.dac_vodvalue = 600;
    r.dac_vodvalue_given = 1;
    r.dac_bitpacking = 1;
    r.dac_triggeroutputpulsewidth = 1;
    r.dac_triggerinputpolarityselection = 1;
    r.dac_triggeroutputdefaultstate = 1;
    r.dac_singlegeneration = 1;
    r.dac_transceiverdatalengthmultiplier = 4;
    r.dac_jesdtxdatadelay = 1;
    r.dac_jesdipcore_lanesync = 0;
    r.dac_skipreconfig = 1;
    r.vodvalue_given = 1;
    r.skipreconfig = 1;
    r.vodvalue = 7;  // the ADC side's value itself stays
    ASSERT_EQ(initialize({}), KAVREL_OK);
    EXPECT_EQ(r.dac_formatpattern_count, 0);
    EXPECT_EQ(r.dac_formatpattern_channel[999], 0);
    EXPECT_EQ(r.dac_formatpattern_index[999], 0);
    EXPECT_EQ(r.dac_formatpattern_channel_count[99], 0u);
    EXPECT_EQ(r.dac_register_config_given, 0);
    EXPECT_EQ(r.dac_sysrefbasedtrigger, 21u);
    EXPECT_EQ(r.leddebug, 0);
    EXPECT_EQ(r.dac_sysrefbasedmasterslavetrigger, 0);
    EXPECT_EQ(r.dac_selftriggering, 0);
    EXPECT_EQ(r.dac_vodvalue, 0);
    EXPECT_EQ(r.dac_vodvalue_given, 0);
    EXPECT_EQ(r.dac_bitpacking, 0);
    EXPECT_EQ(r.dac_triggeroutputpulsewidth, 32);
    EXPECT_EQ(r.dac_triggerinputpolarityselection, 0);
    EXPECT_EQ(r.dac_triggeroutputdefaultstate, 0);
    EXPECT_EQ(r.dac_singlegeneration, 0);
    EXPECT_EQ(r.dac_transceiverdatalengthmultiplier, 1);
    EXPECT_EQ(r.dac_jesdtxdatadelay, 0);
    EXPECT_EQ(r.dac_jesdipcore_lanesync, 1u);
    EXPECT_EQ(r.dac_skipreconfig, 0);
    EXPECT_EQ(r.vodvalue_given, 0);
    EXPECT_EQ(r.skipreconfig, 0u);
    // The flag vodvalue_given is cleared but the value is not, so a reader has to go by the flag:
    // 7 is a leftover here.
    EXPECT_EQ(r.vodvalue, 7);
}

// "010" tells the conversions apart: decimal 10, auto-base 8.
TEST_F(DacSession, EveryNumericKeySetsItsFieldOnly) {
    // An expected 10 marks a key read as decimal, an 8 a key whose base follows its prefix.
    // Related keys need not agree: Self Triggering gives 8 and Single Generation 10.
    const std::vector<KeyCase> cases = {
        {"LED Debug", &R::leddebug, 10},
        {"Bit Packing", &R::dac_bitpacking, 10},
        {"IP Selection", &R::dac_ipselection, 10},
        {"JESD IP Core_F", &R::dac_jesdipcore_f, 8},
        {"JESD IP Core_K", &R::dac_jesdipcore_k, 8},
        {"JESD IP Core_L", &R::dac_jesdipcore_l, 8},
        {"JESD IP Core_M", &R::dac_jesdipcore_m, 8},
        {"JESD IP Core_N", &R::dac_jesdipcore_n, 8},
        {"JESD IP Core_S", &R::dac_jesdipcore_s, 8},
        {"Number of Bits", &R::dac_numberofbits, 8},
        {"Skip Reconfig", &R::dac_skipreconfig, 8},
        {"JESD IP Core_CS", &R::dac_jesdipcore_cs, 8},
        {"JESD IP Core_HD", &R::dac_jesdipcore_hd, 8},
        {"JESD IP Core_SCR", &R::dac_jesdipcore_scr, 8},
        {"Self Triggering", &R::dac_selftriggering, 8},
        {"Transceiver Mode", &R::dac_transceivermode, 10},
        {"JESD TX Data Delay", &R::dac_jesdtxdatadelay, 8},
        {"Fabric PLL Counter", &R::dac_fabricpllcounter, 8},
        {"Invert Serdes Data", &R::dac_invertserdesdata, 10},
        {"Number of Channels", &R::dac_numberofchannels, 10},
        {"JESD IP Core_JESDV", &R::dac_jesdipcore_jesdv, 8},
        {"Use Old MC Firmware", &R::dac_useoldmcfirmware, 10},
        {"Single Generation", &R::dac_singlegeneration, 10},
        {"JESD IP Core_NTotal", &R::dac_jesdipcore_ntotal, 8},
        {"JESD IP Core_Enable", &R::dac_jesdipcore_enable, 8},
        {"Binary Channel Mode", &R::dac_binarychannelmode, 8},
        {"Invert Sync Polarity", &R::dac_invertsyncpolarity, 10},
        {"Sysref Based Trigger", &R::dac_sysrefbasedtrigger, 8},
        {"JESD IP Core_Tailbits", &R::dac_jesdipcore_tailbits, 8},
        {"JESD IP Core_Subclass", &R::dac_jesdipcore_subclass, 8},
        {"Number of Extra Clocks", &R::dac_numberofextraclocks, 10},
        {"JESD IP Core_LaneSync", &R::dac_jesdipcore_lanesync, 8},
        {"Trigger Output Pulse Width", &R::dac_triggeroutputpulsewidth, 10},
        {"Trigger Output Default State", &R::dac_triggeroutputdefaultstate, 10},
        {"Sysref Based Master Slave Trigger", &R::dac_sysrefbasedmasterslavetrigger, 10},
        {"Trigger Input Polarity Selection", &R::dac_triggerinputpolarityselection, 10},
        {"Enable Individual Lane Inversion", &R::dac_enableindividuallaneinversion, 10},
        {"Transceiver Data Length Multiplier", &R::dac_transceiverdatalengthmultiplier, 10},
    };
    expect_each_key_sets_only_its_field(cases, "010");
}

// The first session gives both keys and the second neither. The flag belongs to one session while
// the register text outlives it, so the text alone does not tell whether it was given.
TEST_F(DacSession, FlagsRecordThatAKeyWasGiven) {
    ASSERT_EQ(initialize({{"VOD Value", "600"}, {"Register_Config", "0x20000:4:4"}}), KAVREL_OK);
    EXPECT_EQ(record().dac_vodvalue, 600);
    EXPECT_EQ(record().dac_vodvalue_given, 1);
    EXPECT_STREQ(record().dac_register_config, "0x20000:4:4");
    EXPECT_EQ(record().dac_register_config_given, 1);
    ASSERT_EQ(initialize({}), KAVREL_OK);
    EXPECT_EQ(record().dac_vodvalue_given, 0);
    EXPECT_EQ(record().dac_register_config_given, 0);
    EXPECT_STREQ(record().dac_register_config, "0x20000:4:4");  // text kept
}

// Case and blanks are dropped before a name is looked up; a carriage return and a hyphen are not,
// so the last two names are unknown. That is no error: the call returns KAVREL_OK and the field
// stays 0.
TEST_F(DacSession, NamesMatchWithoutCaseOrBlanks) {
    struct Case {
        const char* name;
        uint32_t expected;
    };
    for (const Case& c : std::vector<Case>{{"JESDIPCORE_L", 4}, {"jesdipcore_ l", 4}, {" J E S D IP core_L ", 4},
                                           {"jesdipcore_l\r", 0}, {"jesdipcore-l", 0}}) {
        // The lane count is a kept field, so without this reset the 4 from an earlier name would
        // still be there when the last two cases expect 0.
        kavrel::brdctl::reset_library();
        ASSERT_EQ(initialize({{c.name, "4"}}), KAVREL_OK) << c.name;
        EXPECT_EQ(record().dac_jesdipcore_l, c.expected) << c.name;
    }
}

TEST_F(DacSession, ValuesConvertAsTheirKeySays) {
    struct Case {
        const char* caption;
        const char* value;
        RecordField field;
        uint32_t expected;
    };
    // Base detection reads "010" as octal 8 and stops in "08" after the 0, as 8 is no octal digit.
    // Decimal reading stops at the x of "0x10", giving 0. A negative value is stored as its 32-bit
    // pattern, so -1 becomes 0xFFFFFFFF.
    const std::vector<Case> cases = {
        {"JESD IP Core_K", "0x10", &R::dac_jesdipcore_k, 16},
        {"JESD IP Core_K", "010", &R::dac_jesdipcore_k, 8},
        {"JESD IP Core_K", "08", &R::dac_jesdipcore_k, 0},
        {"JESD IP Core_K", "-1", &R::dac_jesdipcore_k, 0xFFFFFFFF},
        {"Transceiver Mode", "7abc", &R::dac_transceivermode, 7},
        {"Transceiver Mode", "0x10", &R::dac_transceivermode, 0},
        {"Transceiver Mode", "-3", &R::dac_transceivermode, static_cast<uint32_t>(-3)},
        {"Invert Serdes Data", "15\r", &R::dac_invertserdesdata, 15},
    };
    // The order matters, as nothing is reset between cases: the two that expect 0 follow one that
    // left 8 or 7 in the same field, so a value that was not applied would be noticed.
    for (const auto& c : cases) {
        ASSERT_EQ(initialize({{c.caption, c.value}}), KAVREL_OK);
        EXPECT_EQ(c.field.get(record()), c.expected) << c.caption << " " << c.value;
    }
}

TEST_F(DacSession, TheFiveDefaultsReturnWhenTheirKeysAreAbsent) {
    const BoardRecord baseline = fresh_session();
    ASSERT_EQ(initialize({{"Number of Extra Clocks", "3"},
                          {"Transceiver Data Length Multiplier", "4"},
                          {"Binary Channel Mode", "1"},
                          {"IP Selection", "1"},
                          {"Use Old MC Firmware", "1"}}),
              KAVREL_OK);
    EXPECT_EQ(record().dac_numberofextraclocks, 3);
    EXPECT_EQ(record().dac_transceiverdatalengthmultiplier, 4);
    EXPECT_EQ(record().dac_binarychannelmode, 1);
    EXPECT_EQ(record().dac_ipselection, 1);
    EXPECT_EQ(record().dac_useoldmcfirmware, 1);
    // Two empty lists: start values and defaults, as on a board fresh from load.
    ASSERT_EQ(initialize({}), KAVREL_OK);
    EXPECT_EQ(record_difference(baseline, record()), "");
    EXPECT_EQ(record().dac_transceiverdatalengthmultiplier, 1);
}

TEST_F(DacSession, KeptFieldsSurviveASecondSession) {
    ASSERT_EQ(initialize(full_lists()), KAVREL_OK);
    const BoardRecord first_session = record();
    ASSERT_EQ(initialize({{"Single Generation", "1"}}), KAVREL_OK);
    // Starting from the whole first record makes a field not altered below a kept one. If a field
    // that full_lists() sets becomes a start value, it has to be reset here too.
    BoardRecord expected = first_session;
    // Only the start values, the absent-key defaults and the one key given differ.
    expected.dac_formatpattern_count = 0;
    std::fill(std::begin(expected.dac_formatpattern_channel), std::end(expected.dac_formatpattern_channel), 0);
    std::fill(std::begin(expected.dac_formatpattern_index), std::end(expected.dac_formatpattern_index), 0);
    std::fill(std::begin(expected.dac_formatpattern_channel_count), std::end(expected.dac_formatpattern_channel_count),
              0u);
    expected.dac_register_config_given = 0;
    expected.dac_singlegeneration = 1;
    EXPECT_EQ(record_difference(expected, record()), "");
    EXPECT_EQ(record().dac_lanemapping_count, 2);
    EXPECT_EQ(record().dac_bitpack_count, 2);
    EXPECT_EQ(record().dac_numberofbits, 14);
}

// On a count mismatch the start values are still written, but no key and no absent-key default is
// applied. The record ends up mixed: the format pattern is gone while the number of bits is still
// 14.
TEST_F(DacSession, UnequalListsApplyOnlyTheStartValues) {
    ASSERT_EQ(initialize(full_lists()), KAVREL_OK);
    record().dac_binarychannelmode = 1;
    record().vodvalue_given = 1;
    for (const auto& [names, values] : std::vector<std::pair<std::string, std::string>>{
             {"", "1"}, {"Number of Bits", ""}, {"Number of Bits\nJESD IP Core_K", "12"}}) {
        // The export takes writable text, so it gets copies; the check of n below shows that the
        // names were not cut up when the counts differ.
        std::string n = names, v = values;
        EXPECT_EQ(KAVREL72BrdCtrl_Initialize_DAC_Session(n.data(), v.data()), KAVREL_LIST_MISMATCH) << names;
        EXPECT_EQ(record().dac_formatpattern_count, 0);      // start values
        EXPECT_EQ(record().dac_sysrefbasedtrigger, 21u);
        EXPECT_EQ(record().vodvalue_given, 0);
        EXPECT_EQ(record().dac_numberofbits, 14);            // the list was not read
        EXPECT_EQ(record().dac_binarychannelmode, 1);        // nor the defaults applied
        EXPECT_EQ(n, names);
    }
}

TEST_F(DacSession, LaneMappingPairsNamesWithTargets) {
    ASSERT_EQ(initialize({{"Lane Mapping", "lane0 : 2 , lane1 : 3"}}), KAVREL_OK);
    EXPECT_EQ(record().dac_lanemapping_count, 2);
    EXPECT_EQ(first(record().dac_lanemapping_lane, 2), (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(first(record().dac_lanemapping_target, 2), (std::vector<uint32_t>{2, 3}));

    // Only the first digit after "lane" counts, so lane12 is lane 1; the target takes a base
    // prefix, so 0x10 is 16. The count follows the pairs: lane9 is stored in the third slot, but
    // without a target it leaves the count at 2.
    ASSERT_EQ(initialize({{"Lane Mapping", "lane12:0x10,lane7:1,lane9"}}), KAVREL_OK);
    EXPECT_EQ(record().dac_lanemapping_count, 2);
    EXPECT_EQ(first(record().dac_lanemapping_lane, 3), (std::vector<uint32_t>{1, 7, 9}));  // trailing name kept
    EXPECT_EQ(first(record().dac_lanemapping_target, 2), (std::vector<uint32_t>{16, 1}));

    // Given twice, only the second mapping's pairs count; a list without it keeps it.
    ASSERT_EQ(initialize({{"Lane Mapping", "lane0:0,lane1:1,lane2:2"}, {"Lane Mapping", "lane5:6"}}), KAVREL_OK);
    ASSERT_EQ(initialize({{"Number of Bits", "16"}}), KAVREL_OK);
    EXPECT_EQ(record().dac_lanemapping_count, 1);
    EXPECT_EQ(record().dac_lanemapping_lane[0], 5u);
    EXPECT_EQ(record().dac_lanemapping_target[0], 6u);
}

TEST_F(DacSession, FormatPatternFillsTablesAndPerChannelCounts) {
    struct Case {
        const char* pattern;
        std::vector<int32_t> channels, indexes;
        std::vector<uint32_t> counts;  // channels 1..3
    };
    // In the list form an index is the running number of that signed channel: in "-1,1,-1" the
    // second -1 gets 2. When each entry has a dash after its first character, the number behind it
    // is the index itself, so "-1-2" is channel -1, index 2.
    const std::vector<Case> cases = {
        {"-1,1,-1", {-1, 1, -1}, {1, 1, 2}, {1, 0, 0}},
        {"-1-2", {-1}, {2}, {0, 0, 0}},
        {"1,2,1,2", {1, 2, 1, 2}, {1, 1, 2, 2}, {2, 2, 0}},
        {"1-1,2-1,1-2,2-2", {1, 2, 1, 2}, {1, 1, 2, 2}, {2, 2, 0}},
        {"1,-1,1,-1,2,-2,2,-2,0,3", {1, -1, 1, -1, 2, -2, 2, -2, 0, 3}, {1, 1, 2, 2, 1, 1, 2, 2, 0, 1}, {2, 2, 1}},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(initialize({{"Format Pattern", c.pattern}}), KAVREL_OK);
        const BoardRecord& r = record();
        EXPECT_EQ(r.dac_formatpattern_count, static_cast<int32_t>(c.channels.size())) << c.pattern;
        EXPECT_EQ(first(r.dac_formatpattern_channel, c.channels.size()), c.channels) << c.pattern;
        EXPECT_EQ(first(r.dac_formatpattern_index, c.indexes.size()), c.indexes) << c.pattern;
        // Only positive entries add to a channel's count, so "-1,1,-1" gives channel 1 a count of
        // 1. A 0 entry takes a place in the tables but has index 0 and no count.
        EXPECT_EQ(first(r.dac_formatpattern_channel_count, 3), c.counts) << c.pattern;
    }
}

TEST_F(DacSession, ARepeatedFormatPatternLeavesCountsOfTheLastOne) {
    ASSERT_EQ(initialize({{"Format Pattern", "1,1,2,2"}, {"Format Pattern", "1,2"}}), KAVREL_OK);
    EXPECT_EQ(record().dac_formatpattern_count, 2);
    // Counts that went on from the first pattern would be 3 and 3 here: 2 from "1,1,2,2" plus 1
    // from "1,2".
    EXPECT_EQ(first(record().dac_formatpattern_channel_count, 2), (std::vector<uint32_t>{1, 1}));
}

TEST_F(DacSession, BitPackingPatternFillsTheDacTables) {
    ASSERT_EQ(initialize({{"Bit Packing", "1"}, {"Bit Packing Format Pattern", "C1S1[11:0], C2S1[11:0], C0S0[4:0]"}}),
              KAVREL_OK);
    const BoardRecord& r = record();
    EXPECT_EQ(r.dac_bitpacking, 1);
    EXPECT_STREQ(r.dac_bitpackingformatpattern, "C1S1[11:0],C2S1[11:0],C0S0[4:0]");
    EXPECT_EQ(r.dac_bitpack_count, 3);
    EXPECT_EQ(first(r.dac_bitpack_channel, 3), (std::vector<uint32_t>{1, 2, 0}));
    EXPECT_EQ(first(r.dac_bitpack_sample, 3), (std::vector<uint32_t>{1, 1, 0}));
    EXPECT_EQ(first(r.dac_bitpack_msb, 3), (std::vector<uint32_t>{11, 11, 4}));
    EXPECT_EQ(first(r.dac_bitpack_lsb, 3), (std::vector<uint32_t>{0, 0, 0}));
    // The parser prints four numbers per item, channel, sample, msb and lsb, each after a line
    // break: 1 1 11 0 for the first item and 0 0 4 0 for the last.
    EXPECT_EQ(echo, "\n1\n1\n11\n0\n2\n1\n11\n0\n0\n0\n4\n0");
    EXPECT_EQ(r.bitpack_entry_count, 0);  // the ADC tables are not touched
}

TEST_F(DacSession, LongestValuesItHoldsAreTaken) {
    // The lengths sit at the limits: 6 + 97 = 103 characters of lane mapping, 150 ones with 149
    // commas = 299, and 500 items with 499 commas plus 1000 more commas = 1999. An unknown key's
    // value is bound by the general limit of 2003.
    ParameterLists lists{{"Lane Mapping", "lane0:" + std::string(97, '1')},
                         {"Format Pattern", repeated("1", 150)},
                         {"Register_Config", std::string(199, '1')},
                         {"Bit Packing Format Pattern", repeated("C", 500) + std::string(1000, ',')},
                         {"Unknown", std::string(2003, 'x')}};
    ASSERT_EQ(lists.values.size(), 103 + 299 + 199 + 1999 + 2003 + 4u);
    EXPECT_EQ(initialize(lists), KAVREL_OK);
    EXPECT_EQ(record().dac_formatpattern_count, 150);
    EXPECT_EQ(record().dac_bitpack_count, 500);
    EXPECT_EQ(std::strlen(record().dac_bitpackingformatpattern), 1999u);

    ParameterLists many;
    // A key given again overwrites its field, so 5998 at the end shows that the list was read to
    // its last entry.
    for (int i = 0; i < 5999; ++i) many.add("Number of Bits", std::to_string(i));
    EXPECT_EQ(initialize(many), KAVREL_OK);
    EXPECT_EQ(record().dac_numberofbits, 5998);
}

struct LimitCase {
    const char* what;
    ParameterLists lists;
};

TEST_F(DacSession, InputBeyondWhatItHoldsIsRefusedAndChangesNothing) {
    ParameterLists too_many;
    for (int i = 0; i < 6000; ++i) too_many.add("Number of Bits", "1");
    // The lengths and counts are one above those taken in the test before. Where a good entry
    // comes first, 1 bit in place of 14 would show fields written before the whole list was
    // checked. The extra "1" of the format pattern text turns the last entry into 11, so its 300
    // characters are too many while its entries stay at 150.
    const std::vector<LimitCase> cases = {
        {"entries", too_many},
        {"entry length", {{"Number of Bits", "1"}, {"X", std::string(2004, 'x')}}},
        {"lane mapping text", {{"Number of Bits", "1"}, {"Lane Mapping", "lane0:" + std::string(98, '1')}}},
        {"format pattern text", {{"Format Pattern", repeated("1", 150) + "1"}}},
        {"format pattern entry", {{"Format Pattern", "1,1234567890"}}},
        {"format pattern channel", {{"Format Pattern", "1,101"}}},
        {"register list text", {{"Register_Config", std::string(200, '1')}}},
        {"bit-packing text", {{"Bit Packing Format Pattern", std::string(2000, ',')}}},
        {"bit-packing entries", {{"Bit Packing Format Pattern", repeated("C", 501)}}},
        {"bit-packing item", {{"Bit Packing Format Pattern", "C1S1[15:0]" + std::string(90, '0')}}},
    };
    for (const auto& c : cases) {
        // Starts each case from the same record, so that a change made by one call cannot hide the
        // next one's.
        kavrel::brdctl::reset_library();
        ASSERT_EQ(initialize(full_lists()), KAVREL_OK);
        record().dac_binarychannelmode = 1;  // the defaults would clear it
        record().vodvalue_given = 1;         // and the start value this
        const BoardRecord before = record();
        // Unlike a count mismatch, a limit error leaves even the start values unwritten; a cleared
        // format pattern or vodvalue_given would show otherwise.
        EXPECT_EQ(initialize(c.lists), KAVREL_BEYOND_LIMITS) << c.what;
        EXPECT_EQ(record_difference(before, record()), "") << c.what;
    }
}

TEST_F(DacSession, NeedsACurrentBoardAndBothLists) {
    ASSERT_EQ(initialize(full_lists()), KAVREL_OK);
    const BoardRecord before = record();
    ctx().current_board = kavrel::brdctl::kNoBoard;
    EXPECT_EQ(initialize({{"Number of Bits", "12"}}), KAVREL_NO_BOARD);
    // The board is made current again so that the next two calls can fail only because of the null
    // list.
    ctx().current_board = 0;
    char names[] = "Number of Bits";
    char values[] = "12";
    EXPECT_EQ(KAVREL72BrdCtrl_Initialize_DAC_Session(nullptr, values), KAVREL_BEYOND_LIMITS);
    EXPECT_EQ(KAVREL72BrdCtrl_Initialize_DAC_Session(names, nullptr), KAVREL_BEYOND_LIMITS);
    EXPECT_EQ(record_difference(before, record()), "");
}

}  // namespace
