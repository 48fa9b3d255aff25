// DAC session initialisation of the revision-D board: its start values, its
// key table and its list limits.
#include "brdctl/core/context.h"
#include "brdctl/core/exports.h"
#include "brdctl/dac/dac_session_values.h"

namespace kavrel::brdctl {

namespace {

using R = BoardRecord;

constexpr ListLimits kDacListLimits{5999, 2003};
constexpr std::size_t kDacLaneMappingLength = 103;

constexpr KeyRule kDacKeys[] = {
    decimal_key("leddebug", &R::leddebug),
    decimal_key("vodvalue", &R::dac_vodvalue, &R::dac_vodvalue_given),
    decimal_key("bitpacking", &R::dac_bitpacking),
    structured_key("lanemapping", read_dac_lane_mapping, kDacLaneMappingLength),
    decimal_key("ipselection", &R::dac_ipselection),
    automatic_key("jesdipcore_f", &R::dac_jesdipcore_f),
    automatic_key("jesdipcore_k", &R::dac_jesdipcore_k),
    automatic_key("jesdipcore_l", &R::dac_jesdipcore_l),
    automatic_key("jesdipcore_m", &R::dac_jesdipcore_m),
    automatic_key("jesdipcore_n", &R::dac_jesdipcore_n),
    automatic_key("jesdipcore_s", &R::dac_jesdipcore_s),
    automatic_key("numberofbits", &R::dac_numberofbits),
    automatic_key("skipreconfig", &R::dac_skipreconfig),
    automatic_key("jesdipcore_cs", &R::dac_jesdipcore_cs),
    automatic_key("jesdipcore_hd", &R::dac_jesdipcore_hd),
    structured_key("formatpattern", read_format_pattern, kFormatPatternLength),
    automatic_key("jesdipcore_scr", &R::dac_jesdipcore_scr),
    automatic_key("selftriggering", &R::dac_selftriggering),
    decimal_key("transceivermode", &R::dac_transceivermode),
    structured_key("register_config", read_dac_register_config, kRegisterConfigLength, &R::dac_register_config_given),
    automatic_key("jesdtxdatadelay", &R::dac_jesdtxdatadelay),
    automatic_key("fabricpllcounter", &R::dac_fabricpllcounter),
    decimal_key("invertserdesdata", &R::dac_invertserdesdata),
    decimal_key("numberofchannels", &R::dac_numberofchannels),
    automatic_key("jesdipcore_jesdv", &R::dac_jesdipcore_jesdv),
    decimal_key("useoldmcfirmware", &R::dac_useoldmcfirmware),
    decimal_key("singlegeneration", &R::dac_singlegeneration),
    automatic_key("jesdipcore_ntotal", &R::dac_jesdipcore_ntotal),
    automatic_key("jesdipcore_enable", &R::dac_jesdipcore_enable),
    automatic_key("binarychannelmode", &R::dac_binarychannelmode),
    decimal_key("invertsyncpolarity", &R::dac_invertsyncpolarity),
    automatic_key("sysrefbasedtrigger", &R::dac_sysrefbasedtrigger),
    automatic_key("jesdipcore_tailbits", &R::dac_jesdipcore_tailbits),
    automatic_key("jesdipcore_subclass", &R::dac_jesdipcore_subclass),
    decimal_key("numberofextraclocks", &R::dac_numberofextraclocks),
    automatic_key("jesdipcore_lanesync", &R::dac_jesdipcore_lanesync),
    structured_key("bitpackingformatpattern", read_bitpacking_format_pattern, kBitpackTextLength),
    decimal_key("triggeroutputpulsewidth", &R::dac_triggeroutputpulsewidth),
    decimal_key("triggeroutputdefaultstate", &R::dac_triggeroutputdefaultstate),
    decimal_key("sysrefbasedmasterslavetrigger", &R::dac_sysrefbasedmasterslavetrigger),
    decimal_key("triggerinputpolarityselection", &R::dac_triggerinputpolarityselection),
    decimal_key("enableindividuallaneinversion", &R::dac_enableindividuallaneinversion),
    decimal_key("transceiverdatalengthmultiplier", &R::dac_transceiverdatalengthmultiplier),
};

void start_dac_session(BoardRecord& r) {
    clear_format_pattern(r);
    r.dac_register_config_given = 0;
    r.dac_sysrefbasedtrigger = 21;
    r.leddebug = 0;
    r.dac_sysrefbasedmasterslavetrigger = 0;
    r.dac_selftriggering = 0;
    r.dac_vodvalue = 0;
    r.dac_vodvalue_given = 0;
    r.dac_bitpacking = 0;
    r.dac_triggeroutputpulsewidth = 32;
    r.dac_triggerinputpolarityselection = 0;
    r.dac_triggeroutputdefaultstate = 0;
    r.dac_singlegeneration = 0;
    r.dac_transceiverdatalengthmultiplier = 1;
    r.dac_jesdtxdatadelay = 0;
    r.dac_jesdipcore_lanesync = 1;
    r.dac_skipreconfig = 0;
    // The clock configuration follows the options of the latest session only.
    r.vodvalue_given = 0;
    r.skipreconfig = 0;
}

const SessionSide kDacSession{kDacListLimits, kDacKeys, dac_absent_defaults(), start_dac_session, nullptr};

int32_t initialize_dac_session(Context& ctx, char* names, char* values) {
    BoardRecord* board = ctx.current();
    if (!board) return KAVREL_NO_BOARD;
    if (!names || !values) return KAVREL_BEYOND_LIMITS;
    return initialize_session(*board, ctx.dac.scratch, names, values, kDacSession);
}

}  // namespace

}  // namespace kavrel::brdctl

using namespace kavrel::brdctl;

extern "C" int32_t KAVREL72BrdCtrl_Initialize_DAC_Session(char* names, char* values) {
    return guarded([&] { return initialize_dac_session(context(), names, values); });
}
