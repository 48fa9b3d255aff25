// ADC session initialisation of the revision-D board: its start values and
// its key table.
#include "brdctl/adc/adc_session_values.h"
#include "brdctl/core/context.h"
#include "brdctl/core/exports.h"

namespace kavrel::brdctl {

namespace {

using R = BoardRecord;

constexpr KeyRule kAdcKeys[] = {
    decimal_key("adcmode", &R::adcmode),
    decimal_key("leddebug", &R::leddebug),
    decimal_key("vodvalue", &R::vodvalue, &R::vodvalue_given),
    decimal_key("check_fclk", &R::check_fclk),
    decimal_key("bitpacking", &R::bitpacking),
    structured_key("lanemapping", read_adc_lane_mapping, kAdcShortValueLength),
    decimal_key("ipselection", &R::ipselection),
    decimal_key("lsb/msbfirst", &R::lsb_msbfirst),
    decimal_key("numberofbits", &R::numberofbits),
    automatic_key("jesdipcore_f", &R::jesdipcore_f),
    automatic_key("jesdipcore_k", &R::jesdipcore_k),
    automatic_key("jesdipcore_l", &R::jesdipcore_l),
    automatic_key("jesdipcore_m", &R::jesdipcore_m),
    automatic_key("jesdipcore_n", &R::jesdipcore_n),
    automatic_key("jesdipcore_s", &R::jesdipcore_s),
    automatic_key("skipreconfig", &R::skipreconfig),
    automatic_key("jesdipcore_cs", &R::jesdipcore_cs),
    automatic_key("jesdipcore_hd", &R::jesdipcore_hd),
    automatic_key("jesdipcore_scr", &R::jesdipcore_scr),
    automatic_key("selftriggering", &R::selftriggering),
    structured_key("channelpattern", read_channel_pattern, kAdcShortValueLength),
    decimal_key("transceivermode", &R::transceivermode),
    decimal_key("mintailbitssize", &R::mintailbitssize),
    structured_key("register_config", read_adc_register_config, kRegisterConfigLength, &R::register_config_given),
    decimal_key("numberofchannels", &R::numberofchannels),
    automatic_key("fabricpllcounter", &R::fabricpllcounter),
    decimal_key("invertserdesdata", &R::invertserdesdata),
    decimal_key("group128bitsflag", &R::group128bitsflag),
    automatic_key("jesdipcore_jesdv", &R::jesdipcore_jesdv),
    decimal_key("useoldmcfirmware", &R::useoldmcfirmware),
    automatic_key("jesdipcore_ntotal", &R::jesdipcore_ntotal),
    automatic_key("jesdipcore_enable", &R::jesdipcore_enable),
    automatic_key("timeaverageenable", &R::timeaverageenable),
    decimal_key("centre/edgealigned", &R::centre_edgealigned),
    decimal_key("adcoutputinterface", &R::adcoutputinterface),
    decimal_key("invertsyncpolarity", &R::invertsyncpolarity),
    automatic_key("sysrefbasedtrigger", &R::sysrefbasedtrigger),
    automatic_key("jesdipcore_tailbits", &R::jesdipcore_tailbits),
    automatic_key("jesdipcore_lanesync", &R::jesdipcore_lanesync),
    automatic_key("jesdipcore_subclass", &R::jesdipcore_subclass),
    decimal_key("iscapturetriggersma", &R::iscapturetriggersma),
    ignored_key("channelmappingindexes"),
    decimal_key("even/oddbitsatposedge", &R::even_oddbitsatposedge),
    decimal_key("numberofbitspersample", &R::numberofbitspersample),
    decimal_key("frameclockmappingindex", &R::frameclockmappingindex),
    decimal_key("capturetriggerpolarity", &R::capturetriggerpolarity),
    decimal_key("numberofwiresperchannel", &R::numberofwiresperchannel),
    decimal_key("timeaveragetriggerdelay", &R::timeaveragetriggerdelay),
    decimal_key("timeaveragecapturedelay", &R::timeaveragecapturedelay),
    decimal_key("triggeroutputpulsewidth", &R::triggeroutputpulsewidth),
    structured_key("bitpackingchannelpattern", read_bitpacking_channel_pattern, kBitpackTextLength),
    decimal_key("triggeroutputdefaultstate", &R::triggeroutputdefaultstate),
    decimal_key("timeaveragenumberofcaptures", &R::timeaveragenumberofcaptures),
    decimal_key("numberofbitclksinafclkperiod", &R::numberofbitclksinafclkperiod),
    decimal_key("timeaveragetriggerpulsewidth", &R::timeaveragetriggerpulsewidth),
    decimal_key("sysrefbasedmasterslavetrigger", &R::sysrefbasedmasterslavetrigger),
    decimal_key("triggerinputpolarityselection", &R::triggerinputpolarityselection),
    decimal_key("enableindividuallaneinversion", &R::enableindividuallaneinversion),
    decimal_key("transceiverdatalengthmultiplier", &R::transceiverdatalengthmultiplier),
};

void start_adc_session(BoardRecord& r) {
    r.register_config_given = 0;
    r.capturetriggerpolarity = 0;
    r.sysrefbasedtrigger = 169;
    r.leddebug = 0;
    r.sysrefbasedmasterslavetrigger = 0;
    r.selftriggering = 0;
    r.vodvalue = 0;
    r.vodvalue_given = 0;
    r.timeaverageenable = 0;
    r.timeaveragenumberofcaptures = 1;
    r.timeaveragetriggerpulsewidth = 0;
    r.timeaveragetriggerdelay = 0;
    r.timeaveragecapturedelay = 0;
    r.triggeroutputpulsewidth = 32;
    r.triggerinputpolarityselection = 0;
    r.triggeroutputdefaultstate = 0;
    r.jesdipcore_lanesync = 1;
    r.skipreconfig = 0;
    r.enableindividuallaneinversion = 0;
    r.group128bitsflag = 0;
    r.cycle_count = 1;
    r.chunks_per_cycle = 1;
    r.chunks_in_last_cycle = 1;
    // The clock configuration follows the options of the latest session only.
    r.dac_vodvalue_given = 0;
    r.dac_skipreconfig = 0;
}

const SessionSide kAdcSession{kAdcListLimits, kAdcKeys, adc_absent_defaults(), start_adc_session, derive_adc_session};

int32_t initialize_adc_session(Context& ctx, char* names, char* values) {
    BoardRecord* board = ctx.current();
    if (!board) return KAVREL_NO_BOARD;
    if (!names || !values) return KAVREL_BEYOND_LIMITS;
    return initialize_session(*board, ctx.adc.scratch, names, values, kAdcSession);
}

}  // namespace

}  // namespace kavrel::brdctl

using namespace kavrel::brdctl;

extern "C" int32_t KAVREL72BrdCtrl_Initialize_ADC_Session(char* names, char* values) {
    return guarded([&] { return initialize_adc_session(context(), names, values); });
}
