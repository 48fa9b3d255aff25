// The DAC session export over any pair of texts (cut at the first zero byte).
#include "fuzz_session.h"

using namespace kavrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (const brdctl::BoardRecord* r = fuzz::run_session(KAVREL72BrdCtrl_Initialize_DAC_Session, data, size)) {
        fuzz::check(r->dac_formatpattern_count >= 0 && r->dac_formatpattern_count <= brdctl::kPatternSlots);
        fuzz::check(r->dac_lanemapping_count >= 0 && r->dac_lanemapping_count <= brdctl::kLanePairs);
        fuzz::check(r->dac_bitpack_count >= 0 && r->dac_bitpack_count <= brdctl::kBitpackEntries);
    }
    return 0;
}
