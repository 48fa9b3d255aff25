// Register lists: complete triples only, never more than the list holds.
#include <vector>

#include "brdctl/session/structured_values.h"
#include "fuzz_input.h"
#include "kavrel/brdctl.h"

using namespace kavrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<brdctl::RegisterTriple> triples;
    const int32_t status = brdctl::parse_register_list(fuzz::as_text(data, size), triples);
    fuzz::check(status == KAVREL_OK || (status == KAVREL_BEYOND_LIMITS && triples.empty()));
    fuzz::check(triples.size() <= brdctl::kMaxRegisterTriples);
    return 0;
}
