// Lane mappings: never more pairs than the tables hold, lane digits 0 to 9.
#include "brdctl/session/structured_values.h"
#include "fuzz_input.h"
#include "kavrel/brdctl.h"

using namespace kavrel;

// Parses the input as one text; a refusal must leave both lists empty.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    brdctl::LaneMapping m;
    if (brdctl::parse_lane_mapping(fuzz::as_text(data, size), m) != KAVREL_OK) {
        fuzz::check(m.lanes.empty() && m.values.empty());
        return 0;
    }
    fuzz::check(m.values.size() <= static_cast<size_t>(brdctl::kLanePairs));
    // Lanes may outnumber values by one, never the reverse: a last lane without its value still
    // passes.
    fuzz::check(m.lanes.size() == m.values.size() || m.lanes.size() == m.values.size() + 1);
    for (const uint32_t lane : m.lanes) fuzz::check(lane <= 9);
    return 0;
}
