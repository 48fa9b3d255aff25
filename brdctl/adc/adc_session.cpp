// ADC session initialisation of the revision-D board: its start values, over
// the keys it knows.
#include "brdctl/adc/adc_session_values.h"
#include "brdctl/adc/adc_state.h"
#include "brdctl/core/board_profile.h"
#include "brdctl/core/context.h"
#include "brdctl/core/exports.h"

namespace kavrel::brdctl {

namespace {

// Presets cover fields a key list may leave out, so the previous session's value does not carry
// over. Clearing register_config_given and vodvalue_given makes both flags speak for the current
// list alone.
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
    // One cycle of one chunk is the smallest readback layout, which keeps these counters non-zero
    // until a capture start stores its own plan.
    r.cycle_count = 1;
    r.chunks_per_cycle = 1;
    r.chunks_in_last_cycle = 1;
    // The clock configuration follows the options of the latest session only.
    r.dac_vodvalue_given = 0;
    r.dac_skipreconfig = 0;
}

// Only the start function is defined here. The key table, absent defaults and derivation are
// shared with the earlier board, so changing them affects both.
const SessionSide kAdcSession{&BoardProfile::adc_lists, adc_keys(), adc_absent_defaults(), start_adc_session,
                              derive_adc_session};

}  // namespace

}  // namespace kavrel::brdctl

using namespace kavrel::brdctl;

extern "C" int32_t KAVREL72BrdCtrl_Initialize_ADC_Session(char* names, char* values) {
    Context& ctx = context();
    return guarded([&] { return initialize_current_session(ctx, adc_state().scratch, names, values, kAdcSession); });
}
