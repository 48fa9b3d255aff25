// The earlier board's session initialisations (fewer keys, fewer start
// values, shorter DAC lists) and its ADC configuration, which only prints
// the host's register list.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/printed_call.h"
#include "brdctl/adc/adc_state.h"
#include "support/earlier_board.h"
#include "support/parameter_lists.h"
#include "support/record_fields.h"

namespace {

using kavrel::brdctl::BoardRecord;
using kavrel::test::ParameterLists;
using kavrel::test::record_difference;
using kavrel::test::repeated;
using R = BoardRecord;

class Sessions : public kavrel::test::EarlierBoardTest {
protected:
    static int32_t adc(ParameterLists lists) {
        return KAVREL72BrdCtrl_Initialize_ADC_Session(lists.names.data(), lists.values.data());
    }
    static int32_t dac(ParameterLists lists) {
        return KAVREL72BrdCtrl_Initialize_DAC_Session(lists.names.data(), lists.values.data());
    }
    // The record after the list, on a board fresh from load.
    template <class Initialize>
    std::unique_ptr<BoardRecord> after(Initialize initialize, ParameterLists lists) {
        record() = {};
        EXPECT_EQ(initialize(std::move(lists)), 0);
        return std::make_unique<BoardRecord>(record());
    }
    // Whether a key, given alone, changes anything against an empty list.
    template <class Initialize>
    bool known(Initialize initialize, const char* caption) {
        const auto without = after(initialize, {});
        const auto with = after(initialize, {{caption, "5"}});
        return record_difference(*without, *with) != "";
    }
};

const std::vector<const char*> kSkippedAdcKeys{
    "Vod Value", "Skip Reconfig", "Self Triggering", "Time Average Enable", "Time Average Number Of Captures",
    "Time Average Trigger Pulse Width", "Time Average Trigger Delay", "Time Average Capture Delay",
    "Trigger Output Pulse Width", "Trigger Input Polarity Selection", "Trigger Output Default State",
    "Enable Individual Lane Inversion"};

const std::vector<const char*> kSkippedDacKeys{
    "Vod Value", "Skip Reconfig", "Self Triggering", "JESD Tx Data Delay", "Single Generation",
    "JESD IP Core_LaneSync", "Bit Packing", "Bit Packing Format Pattern", "Trigger Output Pulse Width",
    "Trigger Output Default State", "Trigger Input Polarity Selection", "Enable Individual Lane Inversion"};

TEST_F(Sessions, TheAdcListSkipsTheKeysThisBoardLacks) {
    for (const char* key : kSkippedAdcKeys) EXPECT_FALSE(known(adc, key)) << key;
    for (const char* key : {"ADC Mode", "JESD IP Core_LaneSync", "Number of Channels"})
        EXPECT_TRUE(known(adc, key)) << key;
}

TEST_F(Sessions, TheDacListSkipsTheKeysThisBoardLacks) {
    for (const char* key : kSkippedDacKeys) EXPECT_FALSE(known(dac, key)) << key;
    for (const char* key : {"Number of Bits", "Binary Channel Mode", "Invert SERDES Data"})
        EXPECT_TRUE(known(dac, key)) << key;
}

TEST_F(Sessions, TheAdcSessionStartsWithItsFewValuesOnly) {
    R& r = record();
    r.register_config_given = r.capturetriggerpolarity = r.leddebug = r.sysrefbasedmasterslavetrigger = 1;
    r.sysrefbasedtrigger = 1;
    // Preset by the revision-D board only.
    r.jesdipcore_lanesync = 7;
    r.triggeroutputpulsewidth = 9;
    r.timeaveragenumberofcaptures = 9;
    r.cycle_count = 9;
    r.dac_vodvalue_given = r.dac_skipreconfig = 1;
    r.dac_sysrefbasedtrigger = 4;
    auto expected = std::make_unique<BoardRecord>(r);
    expected->register_config_given = expected->capturetriggerpolarity = expected->leddebug = 0;
    expected->sysrefbasedmasterslavetrigger = 0;
    expected->sysrefbasedtrigger = 185;
    expected->transceiverdatalengthmultiplier = 1;  // the default for an absent key

    ASSERT_EQ(adc({}), 0);
    EXPECT_EQ(record_difference(*expected, r), "");

    // Unequal lists: the start values all the same.
    r.sysrefbasedtrigger = 1;
    std::string names = "Number of Bits\nADC Mode", values = "12";
    EXPECT_EQ(KAVREL72BrdCtrl_Initialize_ADC_Session(names.data(), values.data()), KAVREL_LIST_MISMATCH);
    EXPECT_EQ(r.sysrefbasedtrigger, 185u);
    EXPECT_EQ(r.jesdipcore_lanesync, 7u);
}

TEST_F(Sessions, TheDacSessionStartsWithItsFewValuesOnly) {
    ASSERT_EQ(dac({{"Format Pattern", "1,2"}, {"SYSREF Based Trigger", "9"}}), 0);
    EXPECT_EQ(record().dac_sysrefbasedtrigger, 9u);
    EXPECT_EQ(record().dac_formatpattern_count, 2);

    R& r = record();
    r.dac_register_config_given = r.leddebug = 1;
    r.dac_jesdipcore_lanesync = 7;
    r.dac_bitpacking = 1;
    r.dac_transceiverdatalengthmultiplier = 4;  // its absent default applies after the list
    r.sysrefbasedtrigger = 3;
    ASSERT_EQ(dac({{"Number of Bits", "14"}}), 0);
    EXPECT_EQ(r.dac_sysrefbasedtrigger, 53u);
    EXPECT_EQ(r.dac_formatpattern_count, 0);
    EXPECT_EQ(r.dac_formatpattern_channel[0], 0);
    EXPECT_EQ(r.dac_register_config_given, 0);
    EXPECT_EQ(r.leddebug, 0);
    EXPECT_EQ(r.dac_transceiverdatalengthmultiplier, 1);
    EXPECT_EQ(r.dac_jesdipcore_lanesync, 7u);
    EXPECT_EQ(r.dac_bitpacking, 1);
    EXPECT_EQ(r.sysrefbasedtrigger, 3u);
    EXPECT_EQ(r.dac_numberofbits, 14);
}

TEST_F(Sessions, DacListsAreShorterHere) {
    const std::string mapping95 = repeated("lane0:1", 12);
    EXPECT_EQ(dac({{"Lane Mapping", mapping95 + ",l:1"}}), 0);  // 99 characters
    EXPECT_EQ(dac({{"Lane Mapping", mapping95 + ",l:12"}}), KAVREL_BEYOND_LIMITS);
    EXPECT_EQ(dac({{"Lane Mapping", mapping95 + std::string(20, ' ') + ",l:1"}}), 0);  // blanks do not count

    ParameterLists entries;
    for (int i = 0; i < 999; ++i) entries.add("Caption", "1");
    EXPECT_EQ(dac(entries), 0);
    entries.add("Caption", "1");
    EXPECT_EQ(dac(entries), KAVREL_BEYOND_LIMITS);
    EXPECT_EQ(dac({{std::string(999, 'n'), "1"}}), 0);
    EXPECT_EQ(dac({{std::string(1000, 'n'), "1"}}), KAVREL_BEYOND_LIMITS);
}

TEST_F(Sessions, SessionsNeedABoard) {
    ASSERT_EQ(KAVREL72BrdCtrl_Close_Session(), 0);
    EXPECT_EQ(adc({}), KAVREL_NO_BOARD);
    EXPECT_EQ(dac({}), KAVREL_NO_BOARD);
}

class AdcConfiguration : public Sessions {
protected:
    int32_t configure(double rate = 2.5e9) {
        const auto p = kavrel::test::printed([&] { return KAVREL72BrdCtrl_Configure_KAVREL72_ADC_Session(&rate); });
        printed = p.out;
        return p.status;
    }
    std::string printed;
};

TEST_F(AdcConfiguration, PrintsTheRegisterListAndWritesNothing) {
    ASSERT_EQ(adc({{"register_config", "0x420004:0x8:4,0x20000:4:2,0x30"}, {"Check_FCLK", "3"}}), 0);
    kavrel::brdctl::adc_state().readback_pattern_phase = 5;
    EXPECT_EQ(configure(), 0);
    EXPECT_EQ(printed,
              "\n\nconfig_reg_count = 2"
              "\nconfigreg[0] = 0x420004\nconfigval[0] = 8\nconfigval_byte[0] = 4"
              "\nconfigreg[1] = 0x20000\nconfigval[1] = 4\nconfigval_byte[1] = 2");
    EXPECT_EQ(record().configure_argument, 2.5e9);
    EXPECT_EQ(kavrel::brdctl::adc_state().check_fclk, 3);
    EXPECT_EQ(kavrel::brdctl::adc_state().readback_pattern_phase, 0);
    EXPECT_EQ(all_written(), std::vector<uint8_t>{});
}

TEST_F(AdcConfiguration, WithoutAListPrintsNothing) {
    ASSERT_EQ(adc({{"ADC Mode", "1"}}), 0);
    EXPECT_EQ(configure(), 0);
    EXPECT_EQ(printed, "");
}

TEST_F(AdcConfiguration, RefusesWhatItCannotHold) {
    ASSERT_EQ(adc({{"register_config", repeated("1:1:1", 31)}}), 0);
    EXPECT_EQ(configure(7.0), KAVREL_BEYOND_LIMITS);
    EXPECT_EQ(printed, "");
    EXPECT_NE(record().configure_argument, 7.0);
    EXPECT_EQ(KAVREL72BrdCtrl_Configure_KAVREL72_ADC_Session(nullptr), KAVREL_BEYOND_LIMITS);
    ASSERT_EQ(KAVREL72BrdCtrl_Close_Session(), 0);
    EXPECT_EQ(configure(), KAVREL_NO_BOARD);
}

}  // namespace
