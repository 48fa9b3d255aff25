// DAC session initialisation of the revision-D board: its start values, over the
// keys it knows.
#include "brdctl/core/board_profile.h"
#include "brdctl/core/context.h"
#include "brdctl/core/exports.h"
#include "brdctl/dac/dac_session_values.h"
#include "brdctl/dac/dac_state.h"

namespace kavrel::brdctl {

namespace {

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

const SessionSide kDacSession{&BoardProfile::dac_lists, dac_keys(), dac_absent_defaults(), start_dac_session,
                              nullptr};

}  // namespace

}  // namespace kavrel::brdctl

using namespace kavrel::brdctl;

extern "C" int32_t KAVREL72BrdCtrl_Initialize_DAC_Session(char* names, char* values) {
    Context& ctx = context();
    return guarded([&] { return initialize_current_session(ctx, dac_state().scratch, names, values, kDacSession); });
}
