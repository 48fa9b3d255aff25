// ADC session initialisation through its export: start values, every key of
// the table, the derived fields, the absent-key defaults and the limits.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kavrel/brdctl.h"
#include "support/console_lists.h"
#include "support/session_test.h"

namespace {

using kavrel::brdctl::BoardRecord;
using kavrel::test::first;
using kavrel::test::KeyCase;
using kavrel::test::ParameterLists;
using kavrel::test::record_difference;
using kavrel::test::repeated;
using R = BoardRecord;

using kavrel::test::kConsoleNames;
using kavrel::test::kConsoleValues;

// Feeds pairs of newline-separated texts, key names and their values, to the session call and
// compares the current board's record with the expected fields. An accepted call runs in a fixed
// order: limits are checked, start values written, the two lists counted against each other, keys
// read, defaults filled in for some absent keys, and slot counts and bit sums derived. The tests
// tell these stages apart by planting values beforehand and looking at which survive a refused
// call. A record outlives a session, so several tests run two in a row to see what carries over.
class AdcSession : public kavrel::test::SessionTest<&KAVREL72BrdCtrl_Initialize_ADC_Session> {
protected:
    // The call cuts both texts into zero-terminated pieces in place, so each run works on new
    // local copies of the shared console texts.
    int32_t initialize_console() {
        std::string names = kConsoleNames, values = kConsoleValues;
        return KAVREL72BrdCtrl_Initialize_ADC_Session(names.data(), values.data());
    }
};

TEST_F(AdcSession, ConsoleListFillsTheRecord) {
    // Kept as named buffers because the end of the test looks at what the call left in them.
    std::string names = kConsoleNames, values = kConsoleValues;
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(KAVREL72BrdCtrl_Initialize_ADC_Session(names.data(), values.data()), KAVREL_OK);
    // Text still sitting in the C library's buffer would escape the capture and make the empty
    // comparison pass for the wrong reason.
    std::fflush(stdout);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");  // nothing to echo without bit packing

    // A reference to the live record, not a copy, so it shows the state after the call above.
    const BoardRecord& r = record();
    EXPECT_EQ(r.numberofchannels, 4);
    EXPECT_EQ(r.channel_pattern_count, 8);
    EXPECT_EQ(r.channel_slot_count_total, 8);
    EXPECT_EQ(first(r.channel_pattern, 8), (std::vector<int32_t>{1, 1, 2, 2, 3, 3, 4, 4}));
    // The slot index counts how often the channel has occurred so far. In 1,1,2,2 the third entry
    // is the first 2 and gets 1, the fourth gets 2.
    EXPECT_EQ(first(r.channel_slot_index, 8), (std::vector<int32_t>{1, 2, 1, 2, 1, 2, 1, 2}));
    EXPECT_EQ(r.channel_pattern_uneven, 0);
    // Element 0 belongs to channel 1, so the fifth element is channel 5, which the pattern never
    // names.
    EXPECT_EQ(first(r.channel_slot_count, 5), (std::vector<uint32_t>{2, 2, 2, 2, 0}));
    EXPECT_EQ(r.active_channel_count, 4);
    EXPECT_EQ(r.numberofbits, 16);
    EXPECT_EQ(r.jesdipcore_cs, 0u);
    // The link values fit together: 4 converters times 1 sample times 16 bits is 64 bits a frame,
    // spread over 4 lanes is 16 bits, or 2 octets per lane.
    EXPECT_EQ(r.jesdipcore_f, 2u);
    EXPECT_EQ(r.jesdipcore_hd, 0u);
    EXPECT_EQ(r.jesdipcore_k, 10u);
    EXPECT_EQ(r.jesdipcore_l, 4u);
    EXPECT_EQ(r.jesdipcore_m, 4u);
    EXPECT_EQ(r.jesdipcore_n, 16u);
    EXPECT_EQ(r.jesdipcore_ntotal, 16u);
    EXPECT_EQ(r.jesdipcore_s, 1u);
    EXPECT_EQ(r.jesdipcore_scr, 0u);
    EXPECT_EQ(r.jesdipcore_tailbits, 0u);
    EXPECT_EQ(r.jesdipcore_lanesync, 1u);
    EXPECT_EQ(r.jesdipcore_subclass, 1u);
    EXPECT_EQ(r.jesdipcore_jesdv, 1u);
    EXPECT_EQ(r.fabricpllcounter, 0u);  // the rate table reads as 0
    EXPECT_EQ(r.transceivermode, 1);
    EXPECT_EQ(r.lane_map_count, 4);
    EXPECT_EQ(first(r.lane_map_lane, 4), (std::vector<uint32_t>{0, 1, 2, 3}));
    EXPECT_EQ(first(r.lane_map_value, 4), (std::vector<uint32_t>{0, 1, 2, 3}));
    EXPECT_STREQ(r.register_config, "-");
    // A lone dash is stored like other text and still counts as a given register list.
    EXPECT_EQ(r.register_config_given, 1);
    EXPECT_EQ(r.bitpacking, 0);
    EXPECT_EQ(r.ipselection, 0);
    EXPECT_EQ(r.useoldmcfirmware, 0);
    EXPECT_EQ(r.transceiverdatalengthmultiplier, 1);
    EXPECT_EQ(r.sysrefbasedtrigger, 169u);

    // The caller's texts now hold the zero-terminated keys and values.
    EXPECT_STREQ(names.c_str(), "interfacename");
    // The first value has 21 characters, so the second entry begins at offset 22, just behind the
    // terminator that replaced the newline.
    EXPECT_STREQ(values.c_str() + std::strlen("KAVREL72REVD_FIRMWARE") + 1, "4");
}

TEST_F(AdcSession, StartValuesHoldWhateverCameBefore) {
    // Each planted value differs from the start value expected below, so a field the call forgot
    // to write would show up.
    BoardRecord& r = record();
    r.register_config_given = 1;
    r.capturetriggerpolarity = 5;
    r.sysrefbasedtrigger = 1;
    r.leddebug = 1;
    r.vodvalue = 9;
    r.vodvalue_given = 1;
    r.timeaveragenumberofcaptures = 7;
    r.triggeroutputpulsewidth = 3;
    r.jesdipcore_lanesync = 0;
    r.skipreconfig = 1;
    r.group128bitsflag = 1;
    r.cycle_count = 20;
    r.chunks_per_cycle = 9;
    r.chunks_in_last_cycle = 9;
    // An ADC session also resets two fields of the DAC side, the given flag and the skip setting.
    // Code that sets up the DAC first and the ADC afterwards loses both.
    r.dac_vodvalue_given = 1;
    r.dac_skipreconfig = 1;
    r.dac_vodvalue = 600;  // the DAC side's value itself stays
    // Two empty lists are valid input: they match each other, and the session consists of start
    // values and defaults.
    ASSERT_EQ(initialize({}), KAVREL_OK);
    EXPECT_EQ(r.register_config_given, 0);
    EXPECT_EQ(r.capturetriggerpolarity, 0);
    // 169 is 0xA9, with bits 7, 5, 3 and 0 set. Bit 5 is the one the capture start looks at in its
    // master/slave variant.
    EXPECT_EQ(r.sysrefbasedtrigger, 169u);
    EXPECT_EQ(r.leddebug, 0);
    EXPECT_EQ(r.vodvalue, 0);
    EXPECT_EQ(r.vodvalue_given, 0);
    EXPECT_EQ(r.timeaveragenumberofcaptures, 1);
    EXPECT_EQ(r.triggeroutputpulsewidth, 32);
    EXPECT_EQ(r.jesdipcore_lanesync, 1u);
    EXPECT_EQ(r.skipreconfig, 0u);
    EXPECT_EQ(r.group128bitsflag, 0);
    EXPECT_EQ(r.cycle_count, 1u);
    EXPECT_EQ(r.chunks_per_cycle, 1u);
    EXPECT_EQ(r.chunks_in_last_cycle, 1u);
    EXPECT_EQ(r.dac_vodvalue_given, 0);
    EXPECT_EQ(r.dac_skipreconfig, 0);
    EXPECT_EQ(r.dac_vodvalue, 600);
}

// "010" tells the conversions apart: decimal 10, automatic 8.
TEST_F(AdcSession, EveryNumericKeySetsItsFieldOnly) {
    // The third column is the number that "010" must become: 10 for keys read as plain decimal, 8
    // for keys whose base follows the prefix, where a leading 0 means octal and 0x hexadecimal.
    // Neither number equals a start value or default seen in these tests (0, 1, 32 and 169), so a
    // key that was not read cannot pass by accident. A key that moves to the other conversion
    // needs its number changed here.
    const std::vector<KeyCase> cases = {
        {"ADC Mode", &R::adcmode, 10},
        {"LED Debug", &R::leddebug, 10},
        {"Check_FCLK", &R::check_fclk, 10},
        {"Bit Packing", &R::bitpacking, 10},
        {"IP Selection", &R::ipselection, 10},
        {"LSB/MSB First", &R::lsb_msbfirst, 10},
        {"Number of Bits", &R::numberofbits, 10},
        {"JESD IP Core_F", &R::jesdipcore_f, 8},
        {"JESD IP Core_K", &R::jesdipcore_k, 8},
        {"JESD IP Core_L", &R::jesdipcore_l, 8},
        {"JESD IP Core_M", &R::jesdipcore_m, 8},
        {"JESD IP Core_N", &R::jesdipcore_n, 8},
        {"JESD IP Core_S", &R::jesdipcore_s, 8},
        {"Skip Reconfig", &R::skipreconfig, 8},
        {"JESD IP Core_CS", &R::jesdipcore_cs, 8},
        {"JESD IP Core_HD", &R::jesdipcore_hd, 8},
        {"JESD IP Core_SCR", &R::jesdipcore_scr, 8},
        {"Self Triggering", &R::selftriggering, 8},
        {"Transceiver Mode", &R::transceivermode, 10},
        {"Min Tail Bits Size", &R::mintailbitssize, 10},
        {"Number of Channels", &R::numberofchannels, 10},
        {"Fabric PLL Counter", &R::fabricpllcounter, 8},
        {"Invert Serdes Data", &R::invertserdesdata, 10},
        {"Group 128 Bits Flag", &R::group128bitsflag, 10},
        {"JESD IP Core_JESDV", &R::jesdipcore_jesdv, 8},
        {"Use Old MC Firmware", &R::useoldmcfirmware, 10},
        {"JESD IP Core_NTotal", &R::jesdipcore_ntotal, 8},
        {"JESD IP Core_Enable", &R::jesdipcore_enable, 8},
        {"Time Average Enable", &R::timeaverageenable, 8},
        {"Centre/Edge Aligned", &R::centre_edgealigned, 10},
        {"ADC Output Interface", &R::adcoutputinterface, 10},
        {"Invert Sync Polarity", &R::invertsyncpolarity, 10},
        {"Sysref Based Trigger", &R::sysrefbasedtrigger, 8},
        {"JESD IP Core_Tailbits", &R::jesdipcore_tailbits, 8},
        {"JESD IP Core_LaneSync", &R::jesdipcore_lanesync, 8},
        {"JESD IP Core_Subclass", &R::jesdipcore_subclass, 8},
        {"Is Capture Trigger SMA", &R::iscapturetriggersma, 10},
        {"Even/Odd Bits At Posedge", &R::even_oddbitsatposedge, 10},
        {"Number of Bits Per Sample", &R::numberofbitspersample, 10},
        {"Frame Clock Mapping Index", &R::frameclockmappingindex, 10},
        {"Capture Trigger Polarity", &R::capturetriggerpolarity, 10},
        {"Number of Wires Per Channel", &R::numberofwiresperchannel, 10},
        {"Time Average Trigger Delay", &R::timeaveragetriggerdelay, 10},
        {"Time Average Capture Delay", &R::timeaveragecapturedelay, 10},
        {"Trigger Output Pulse Width", &R::triggeroutputpulsewidth, 10},
        {"Trigger Output Default State", &R::triggeroutputdefaultstate, 10},
        {"Time Average Number Of Captures", &R::timeaveragenumberofcaptures, 10},
        {"Number of Bit Clks in a FCLK Period", &R::numberofbitclksinafclkperiod, 10},
        {"Time Average Trigger Pulse Width", &R::timeaveragetriggerpulsewidth, 10},
        {"Sysref Based Master Slave Trigger", &R::sysrefbasedmasterslavetrigger, 10},
        {"Trigger Input Polarity Selection", &R::triggerinputpolarityselection, 10},
        {"Enable Individual Lane Inversion", &R::enableindividuallaneinversion, 10},
        {"Transceiver Data Length Multiplier", &R::transceiverdatalengthmultiplier, 10},
    };
    // One text serves the whole table, since the expected numbers already carry the difference
    // between the conversions.
    expect_each_key_sets_only_its_field(cases, "010");
}

// The start value of the VOD setting is 0, so a given 0 and an absent key look alike in the value;
// the flag is what separates them.
TEST_F(AdcSession, FlagsRecordThatAKeyWasGiven) {
    ASSERT_EQ(initialize({{"VOD Value", "7"}, {"Register_Config", "0x420004:0x8:4"}}), KAVREL_OK);
    EXPECT_EQ(record().vodvalue, 7);
    EXPECT_EQ(record().vodvalue_given, 1);
    EXPECT_STREQ(record().register_config, "0x420004:0x8:4");
    EXPECT_EQ(record().register_config_given, 1);

    // A later session without them clears the flags and keeps the text.
    ASSERT_EQ(initialize({}), KAVREL_OK);
    EXPECT_EQ(record().vodvalue_given, 0);
    // The old text is still in place here, so a reader of the record has to look at the flag
    // before using it.
    EXPECT_EQ(record().register_config_given, 0);
    EXPECT_STREQ(record().register_config, "0x420004:0x8:4");
}

TEST_F(AdcSession, KeysOutsideTheTableChangeNothing) {
    // Taken by value, because the reset and the second session overwrite the live record. The
    // reset keeps the first session from leaking into the one being compared.
    const BoardRecord baseline = fresh_session();
    kavrel::brdctl::reset_library();
    // Unknown names are skipped rather than refused, so the status stays KAVREL_OK even when not
    // one key of the list matches. A misspelt key therefore shows only as a field that did not
    // change.
    ASSERT_EQ(initialize({{"Channel Mapping Indexes", "1,2,3"},
                          {"Interface name", "X"},
                          {"Max sample Rate", "245760000"},
                          {"Number of Bits\r", "12"},      // a carriage return spoils the name
                          {"Number of Channel", "4"},      // no prefix matching
                          {"numberofchannelsx", "4"}}),
              KAVREL_OK);
    EXPECT_EQ(record_difference(baseline, record()), "");
}

TEST_F(AdcSession, CarriageReturnEndingsStillConvertValues) {
    // Lists are split at the newline alone. The carriage return stays at the end of the first two
    // names and they match no key, while the last name has none and does match.
    std::string names = "Number of Bits\r\nNumber of Channels\r\nJESD IP Core_K";
    std::string values = "12\r\n4\r\n0x10\r";
    ASSERT_EQ(KAVREL72BrdCtrl_Initialize_ADC_Session(names.data(), values.data()), KAVREL_OK);
    EXPECT_EQ(record().numberofbits, 0);
    EXPECT_EQ(record().numberofchannels, 0);
    // Number conversion stops at the trailing carriage return, and the 0x prefix selects base 16,
    // so "0x10\r" gives 16.
    EXPECT_EQ(record().jesdipcore_k, 16u);
}

TEST_F(AdcSession, UnequalListsApplyOnlyTheStartValues) {
    // Leaves 1, 12 and 5 in three fields. After the refused call the 5 must be replaced by a start
    // value, while the 1 and the 12 must still be there.
    ASSERT_EQ(initialize({{"Bit Packing", "1"}, {"Number of Bits", "12"}, {"Trigger Output Pulse Width", "5"}}),
              KAVREL_OK);
    record().dac_skipreconfig = 1;
    // Two names face three values. The counts are compared after the start values are written but
    // before a pair is read, so this status, unlike the limit status, does leave changes in the
    // record.
    std::string names = "Number of Bits\nJESD IP Core_K", values = "14\n10\n3";
    EXPECT_EQ(KAVREL72BrdCtrl_Initialize_ADC_Session(names.data(), values.data()), KAVREL_LIST_MISMATCH);
    EXPECT_EQ(record().triggeroutputpulsewidth, 32);  // start value
    EXPECT_EQ(record().dac_skipreconfig, 0);
    EXPECT_EQ(record().numberofbits, 12);             // the list was not read
    EXPECT_EQ(record().jesdipcore_k, 0u);
    EXPECT_EQ(record().bitpacking, 1);                // nor were the absent-key defaults applied
    // The comparison covers the full length of the string, so even one newline turned into a
    // terminator would fail it. The texts are still whole after this status.
    EXPECT_EQ(names, "Number of Bits\nJESD IP Core_K");
}

TEST_F(AdcSession, AbsentKeysTakeTheirDefaultsOthersKeepTheirValues) {
    ASSERT_EQ(initialize({{"Bit Packing", "1"},
                          {"IP Selection", "1"},
                          {"Use Old MC Firmware", "1"},
                          {"Transceiver Data Length Multiplier", "4"},
                          {"Number of Bits", "14"},
                          {"Lane Mapping", "lane0:3"}}),
              KAVREL_OK);
    // An empty session separates two kinds of field. Four settings fall back to fixed defaults
    // when their key is absent; the number of bits and the lane map keep what the earlier session
    // gave them. A caller that leaves out such a key inherits the old value.
    ASSERT_EQ(initialize({}), KAVREL_OK);
    EXPECT_EQ(record().bitpacking, 0);
    EXPECT_EQ(record().ipselection, 0);
    EXPECT_EQ(record().useoldmcfirmware, 0);
    EXPECT_EQ(record().transceiverdatalengthmultiplier, 1);
    EXPECT_EQ(record().numberofbits, 14);
    EXPECT_EQ(record().lane_map_count, 1);
    EXPECT_EQ(record().lane_map_value[0], 3u);
}

// Pairs are applied from first to last, and names match regardless of case, so the upper-case
// spelling replaces the 12 with 14.
TEST_F(AdcSession, ALaterOccurrenceOfAKeyWins) {
    ASSERT_EQ(initialize({{"Number of Bits", "12"},
                          {"Lane Mapping", "lane0:0,lane1:1,lane2:2"},
                          {"NUMBER OF BITS", "14"},
                          {"Lane Mapping", "lane3:7"}}),
              KAVREL_OK);
    EXPECT_EQ(record().numberofbits, 14);
    // The second mapping replaces the first as a whole; its three lanes are not merged with the
    // new one.
    EXPECT_EQ(record().lane_map_count, 1);
    // Map entries are stored in the order of the text, not at the index of their lane: lane 3 sits
    // in element 0.
    EXPECT_EQ(record().lane_map_lane[0], 3u);
    EXPECT_EQ(record().lane_map_value[0], 7u);
}

TEST_F(AdcSession, BlanksInsideALaneMappingDoNotMatter) {
    ASSERT_EQ(initialize({{"Lane Mapping", "lane0 : 2 , lane1 : 3"}}), KAVREL_OK);
    // Must be a copy, or the record would be compared with itself after the second call.
    const BoardRecord with_blanks = record();
    ASSERT_EQ(initialize({{"Lane Mapping", "lane0:2,lane1:3"}}), KAVREL_OK);
    EXPECT_EQ(record_difference(with_blanks, record()), "");
    EXPECT_EQ(record().lane_map_count, 2);
    EXPECT_EQ(record().lane_map_value[1], 3u);
}

struct PatternCase {
    const char* pattern;
    const char* channels;
    std::vector<uint32_t> slot_counts;  // channels 1..4
    // Channels with at least one slot, counted up to the given number of channels and not beyond.
    int32_t active;
    // Becomes 1 when slots are not shared out evenly. Unused channels at the end do not count
    // against a pattern: 1,1,2,2 on four channels gives 0, while 4,4, which leaves channels 1 to 3
    // empty, gives 1.
    int32_t uneven;
};

// An entry such as 1-2 counts for the channel before the dash, so 1-1,1-2,2-1,2-2 gives two slots
// each to channels 1 and 2. A 0 takes a place in the pattern but belongs to no channel, so 0,1,0,2
// gives one slot each.
TEST_F(AdcSession, ChannelPatternGivesSlotCountsAndActiveChannels) {
    const std::vector<PatternCase> cases = {
        {"1,1,2,2,3,3,4,4", "4", {2, 2, 2, 2}, 4, 0},
        {"1,1,2,2", "4", {2, 2, 0, 0}, 2, 0},
        {"1,2,1,2,3", "3", {2, 2, 1, 0}, 3, 1},
        {"1-1,1-2,2-1,2-2", "2", {2, 2, 0, 0}, 2, 0},
        {"0,1,0,2", "2", {1, 1, 0, 0}, 2, 0},
        {"1,1,2,2,3,3,4,4", "2", {2, 2, 2, 2}, 2, 0},  // slots count beyond the channel number
        {"4,4", "4", {0, 0, 0, 2}, 1, 1},
    };
    // The cases share one record without a reset, so a session also has to clear the counts before
    // it: 1,2,1,2,3 leaves a slot on channel 3 that the next case expects to be gone.
    for (const auto& c : cases) {
        ASSERT_EQ(initialize({{"Number of Channels", c.channels}, {"Channel Pattern", c.pattern}}), KAVREL_OK);
        const BoardRecord& r = record();
        EXPECT_EQ(first(r.channel_slot_count, 4), c.slot_counts) << c.pattern;
        EXPECT_EQ(r.active_channel_count, c.active) << c.pattern;
        EXPECT_EQ(r.channel_pattern_uneven, c.uneven) << c.pattern;
    }
}

TEST_F(AdcSession, BitPackingGivesSamplesPerGroupAndBitSums) {
    ASSERT_EQ(initialize({{"Bit Packing", "1"},
                          {"Number of Channels", "2"},
                          {"Bit Packing Channel Pattern", "C1S0[15:0], C1S1[15:4], C0S0[4:0]"}}),
              KAVREL_OK);
    const BoardRecord& r = record();
    EXPECT_EQ(r.bitpack_entry_count, 3);
    EXPECT_EQ(first(r.bitpack_channel, 3), (std::vector<uint32_t>{1, 1, 0}));
    EXPECT_EQ(first(r.bitpack_sample, 3), (std::vector<uint32_t>{0, 1, 0}));
    EXPECT_EQ(first(r.bitpack_msb, 3), (std::vector<uint32_t>{15, 15, 4}));
    EXPECT_EQ(first(r.bitpack_lsb, 3), (std::vector<uint32_t>{0, 4, 0}));
    // Counts the bits that belong to a real channel: [15:0] has 16 and [15:4] has 12, together 28.
    // The channel 0 item carries no sample data; it belongs to the 32-bit group but not to this
    // sum.
    EXPECT_EQ(r.bitpack_data_bits, 28u);
    EXPECT_EQ(r.bitpack_group_bits, 32u);
    // With bit packing the slot count is the highest sample number named for the channel, not the
    // number of items: channel 1 has S0 and S1 and gets 1.
    EXPECT_EQ(r.channel_slot_count[0], 1u);
    EXPECT_EQ(r.channel_slot_count[1], 0u);
    // The blanks after the commas are gone from the stored text.
    EXPECT_STREQ(r.bitpackingchannelpattern, "C1S0[15:0],C1S1[15:4],C0S0[4:0]");
    // Each item is echoed as channel, sample, high bit and low bit, every number after its own
    // newline.
    EXPECT_EQ(echo, "\n1\n0\n15\n0\n1\n1\n15\n4\n0\n0\n4\n0");

    ASSERT_EQ(initialize({{"Bit Packing", "1"},
                          {"Number of Channels", "2"},
                          {"Bit Packing Channel Pattern", "C1S1[11:0],C2S3[11:0],C1S2[11:0],C3S9[1:0]"}}),
              KAVREL_OK);
    EXPECT_EQ(r.channel_slot_count[0], 2u);
    // Channel 2 appears in a single item, but that item is S3, so the count is 3.
    EXPECT_EQ(r.channel_slot_count[1], 3u);
    EXPECT_EQ(r.channel_slot_count[2], 0u);  // channel 3 is beyond the channel number
}

TEST_F(AdcSession, WithoutBitPackingTheGroupSumsStay) {
    // One 16-bit item sets the data sum to 16, and the next session does not touch it.
    ASSERT_EQ(initialize({{"Bit Packing", "1"}, {"Bit Packing Channel Pattern", "C1S1[15:0]"}}), KAVREL_OK);
    ASSERT_EQ(initialize({{"Channel Pattern", "1,2"}, {"Number of Channels", "2"}}), KAVREL_OK);
    EXPECT_EQ(record().bitpacking, 0);
    // These bit-packing fields are left over from the session before, so they mean something only
    // while the bit packing setting is on.
    EXPECT_EQ(record().bitpack_data_bits, 16u);
    EXPECT_EQ(record().bitpack_entry_count, 1);
    EXPECT_EQ(record().channel_slot_count[0], 1u);  // counted from the pattern again
    EXPECT_EQ(record().channel_slot_count[1], 1u);
}

TEST_F(AdcSession, LongestValuesItHoldsAreTaken) {
    // Each text sits exactly on its limit: 52 ones with 51 commas make 103 characters, and
    // "lane0:" with 97 digits makes 103 as well.
    const std::string pattern = repeated("1", 52);         // 103 characters
    const std::string lanes = "lane0:" + std::string(97, '1');
    const std::string registers = std::string(199, '1');
    // The text field holds 1999 characters, but no entry of the list is longer than 999.
    const std::string bitpack = repeated("C1S1[15:0]", 90) + std::string(10, ',');
    ASSERT_EQ(pattern.size(), 103u);
    ASSERT_EQ(lanes.size(), 103u);
    ASSERT_EQ(bitpack.size(), 999u);
    EXPECT_EQ(initialize({{"Channel Pattern", pattern},
                          {"Lane Mapping", lanes},
                          {"Register_Config", registers},
                          {"Bit Packing Channel Pattern", bitpack}}),
              KAVREL_OK);
    EXPECT_EQ(record().channel_pattern_count, 52);
    EXPECT_EQ(std::strlen(record().register_config), 199u);
    EXPECT_EQ(record().bitpack_entry_count, 90);
    EXPECT_EQ(std::strlen(record().bitpackingchannelpattern), 999u);

    ParameterLists many;
    // The values run from 0 to 998, so the expected 998 proves that the last of the 999 entries
    // was reached.
    for (int i = 0; i < 999; ++i) many.add("Number of Bits", std::to_string(i));
    EXPECT_EQ(initialize(many), KAVREL_OK);
    EXPECT_EQ(record().numberofbits, 998);
}

struct LimitCase {
    const char* what;
    // Several lists open with a valid number of bits, so a call that applied pairs before finding
    // the bad one would leave a 1 behind.
    ParameterLists lists;
};

// Most inputs go just past a limit that the test above meets: 1000 entries, 1000 characters in an
// entry, 104 in a lane mapping, 200 in a register list. The limits are checked before the start
// values are written, which is why this status leaves the record as it was.
TEST_F(AdcSession, InputBeyondWhatItHoldsIsRefusedAndChangesNothing) {
    ParameterLists too_many;
    for (int i = 0; i < 1000; ++i) too_many.add("Number of Bits", "1");
    const std::vector<LimitCase> cases = {
        {"entries", too_many},
        {"entry length", {{"Number of Bits", "1"}, {"X", std::string(1000, 'x')}}},
        {"channel pattern text", {{"Number of Bits", "1"}, {"Channel Pattern", repeated("1", 52) + ",1"}}},
        {"channel number", {{"Channel Pattern", "1,101"}}},
        {"lane mapping text", {{"Lane Mapping", "lane0:" + std::string(98, '1')}}},
        {"register list text", {{"Register_Config", std::string(200, '1')}}},
        {"bit-packing item",
         {{"Bit Packing Channel Pattern", "C1S1[15:0]" + std::string(90, ' ') + std::string(90, '0')}}},
        {"channels of a bit-packed capture", {{"Bit Packing", "1"}, {"Number of Channels", "101"}}},
    };
    for (const auto& c : cases) {
        kavrel::brdctl::reset_library();
        // Fills the record with a full session first, so that an unwanted change has something to
        // disturb.
        ASSERT_EQ(initialize_console(), KAVREL_OK);
        record().dac_skipreconfig = 1;  // a start value would clear it
        const BoardRecord before = record();
        EXPECT_EQ(initialize(c.lists), KAVREL_BEYOND_LIMITS) << c.what;
        EXPECT_EQ(record_difference(before, record()), "") << c.what;
    }
}

TEST_F(AdcSession, NeedsACurrentBoardAndBothLists) {
    ASSERT_EQ(initialize_console(), KAVREL_OK);
    const BoardRecord before = record();
    ctx().current_board = kavrel::brdctl::kNoBoard;
    EXPECT_EQ(initialize({{"Number of Bits", "12"}}), KAVREL_NO_BOARD);
    // The board has to be current again, or the null lists would be answered with the
    // missing-board status instead.
    ctx().current_board = 0;
    char names[] = "Number of Bits";
    char values[] = "12";
    EXPECT_EQ(KAVREL72BrdCtrl_Initialize_ADC_Session(nullptr, values), KAVREL_BEYOND_LIMITS);
    EXPECT_EQ(KAVREL72BrdCtrl_Initialize_ADC_Session(names, nullptr), KAVREL_BEYOND_LIMITS);
    EXPECT_EQ(record_difference(before, record()), "");
}

// The call picks the record through the current board index. Board 0 must still show 0 bits after
// board 3 got its 12.
TEST_F(AdcSession, WorksOnTheCurrentBoardsRecord) {
    ctx().current_board = 3;
    ASSERT_EQ(initialize({{"Number of Bits", "12"}}), KAVREL_OK);
    EXPECT_EQ(record(3).numberofbits, 12);
    EXPECT_EQ(record(0).numberofbits, 0);
}

}  // namespace
