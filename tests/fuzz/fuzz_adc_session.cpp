// The ADC session export over any pair of texts (cut at the first zero byte).
#include "fuzz_session.h"

using namespace kavrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (const brdctl::BoardRecord* r = fuzz::run_session(KAVREL72BrdCtrl_Initialize_ADC_Session, data, size)) {
        fuzz::check(r->channel_pattern_count >= 0 && r->channel_pattern_count <= brdctl::kPatternSlots);
        fuzz::check(r->lane_map_count >= 0 && r->lane_map_count <= brdctl::kLanePairs);
        fuzz::check(r->active_channel_count >= 0 && r->active_channel_count <= brdctl::kChannelSlots);
    }
    return 0;
}
