// DAC session configuration of the earlier board: the settings and the
// trigger word are taken over and the host's register list is shown; there
// is no lane routing and no transmitter to program.
#include <vector>

#include "brdctl/dac/dac_state.h"
#include "brdctl/session/register_lists.h"
#include "brdctl/session/key_tables.h"
#include "brdctl/core/context.h"
#include "brdctl/core/exports.h"
#include "brdctl/dac/dac_settings.h"
#include "brdctl/dac/playback_start_early.h"

namespace kavrel::brdctl {

namespace {

int32_t configure(Context& ctx, const DacSessionSettings& settings) {
    dac_state().dac_upload_position = 0;
    BoardRecord* r = ctx.current();
    if (!r) return KAVREL_NO_BOARD;
    // A list longer than 30 triples is refused before anything is done.
    std::vector<RegisterTriple> triples;
    if (r->dac_register_config_given != 0 &&
        parse_register_list(stored_text(r->dac_register_config), triples) != KAVREL_OK)
        return KAVREL_BEYOND_LIMITS;

    copy_dac_settings(*r, settings);
    r->dac_trigger_mode = trigger_mode_of(r->dac_trigger_flags);
    r->dac_trigger_word = sysref_trigger_word(*r);
    for (size_t g = 0; g < triples.size(); ++g) print_register_triple(g, triples[g]);

    ready_for_uploads(*r);
    return KAVREL_OK;
}

}  // namespace

}  // namespace kavrel::brdctl

using namespace kavrel::brdctl;

extern "C" int32_t KAVREL72BrdCtrl_Configure_KAVREL72_DAC_Session(const DacSessionSettings* settings) {
    if (!settings) return KAVREL_BEYOND_LIMITS;
    return guarded([&] { return configure(context(), *settings); });
}
