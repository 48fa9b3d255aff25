// DAC session initialisation of the earlier board: fewer keys, shorter
// lists and fewer start values.
#include "brdctl/core/board_profile.h"
#include "brdctl/core/context.h"
#include "brdctl/core/exports.h"
#include "brdctl/dac/dac_session_values.h"
#include "brdctl/dac/dac_state.h"

namespace kavrel::brdctl {

namespace {

constexpr uint32_t kEarlierSysrefTrigger = 53;

// No ADC field and no other DAC field is preset.
void start_dac_session(BoardRecord& r) {
    clear_format_pattern(r);
    r.dac_register_config_given = 0;
    r.dac_sysrefbasedtrigger = kEarlierSysrefTrigger;
    r.leddebug = 0;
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
