// ADC session initialisation and configuration of the earlier board: fewer
// keys, fewer start values, and a configuration that only shows the host's
// register list (nothing of the capture datapath is programmed).
#include <cstdio>
#include <vector>

#include "brdctl/adc/adc_session_values.h"
#include "brdctl/adc/adc_state.h"
#include "brdctl/core/board_profile.h"
#include "brdctl/session/register_lists.h"
#include "brdctl/session/key_tables.h"
#include "brdctl/core/context.h"
#include "brdctl/core/exports.h"

namespace kavrel::brdctl {

namespace {

constexpr uint32_t kEarlierSysrefTrigger = 185;

// No other field is preset: jesdipcore_lanesync, for one, keeps its value.
void start_adc_session(BoardRecord& r) {
    r.register_config_given = 0;
    r.capturetriggerpolarity = 0;
    r.sysrefbasedtrigger = kEarlierSysrefTrigger;
    r.leddebug = 0;
    r.sysrefbasedmasterslavetrigger = 0;
}

const SessionSide kAdcSession{&BoardProfile::adc_lists, adc_keys(), adc_absent_defaults(), start_adc_session,
                              derive_adc_session};

int32_t configure_adc_session(Context& ctx, double sampling_rate) {
    BoardRecord* r = ctx.current();
    if (!r) return KAVREL_NO_BOARD;
    // A list longer than 30 triples is refused before anything is done.
    std::vector<RegisterTriple> triples;
    const bool list = r->register_config_given == 1;
    if (list && parse_register_list(stored_text(r->register_config), triples) != KAVREL_OK)
        return KAVREL_BEYOND_LIMITS;

    adc_state().readback_pattern_phase = 0;
    r->configure_argument = sampling_rate;
    adc_state().check_fclk = r->check_fclk;
    if (!list) return KAVREL_OK;
    std::printf("\n\nconfig_reg_count = %d", static_cast<int>(triples.size()));
    for (size_t g = 0; g < triples.size(); ++g) print_register_triple(g, triples[g]);
    return KAVREL_OK;
}

}  // namespace

}  // namespace kavrel::brdctl

using namespace kavrel::brdctl;

extern "C" {

int32_t KAVREL72BrdCtrl_Initialize_ADC_Session(char* names, char* values) {
    Context& ctx = context();
    return guarded([&] { return initialize_current_session(ctx, adc_state().scratch, names, values, kAdcSession); });
}

int32_t KAVREL72BrdCtrl_Configure_KAVREL72_ADC_Session(const double* sampling_rate) {
    if (!sampling_rate) return KAVREL_BEYOND_LIMITS;
    return guarded([&] { return configure_adc_session(context(), *sampling_rate); });
}

}  // extern "C"
