// Bit-packing patterns: never more entries than the tables hold.
#include <vector>

#include "brdctl/session/structured_values.h"
#include "fuzz_input.h"
#include "kavrel/brdctl.h"

using namespace kavrel;

// Passes the whole input to the parser as one text, zero bytes included. A status other than the
// two checked here, or entries left behind by a refusal, aborts the run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<brdctl::BitpackEntry> entries;
    const int32_t status = brdctl::parse_bitpacking_pattern(fuzz::as_text(data, size), entries);
    fuzz::check(status == KAVREL_OK || (status == KAVREL_BEYOND_LIMITS && entries.empty()));
    fuzz::check(entries.size() <= static_cast<size_t>(brdctl::kBitpackEntries));
    return 0;
}
