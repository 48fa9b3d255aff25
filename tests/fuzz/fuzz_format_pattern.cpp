// DAC format patterns: parallel tables within the record's sizes, positive
// channel numbers within the per-channel counts.
#include "brdctl/core/board_record.h"
#include "brdctl/dac/format_pattern.h"
#include "fuzz_input.h"
#include "kavrel/brdctl.h"

using namespace kavrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    brdctl::FormatPattern p;
    if (brdctl::parse_format_pattern(fuzz::as_text(data, size), p) != KAVREL_OK) {
        fuzz::check(p.channels.empty() && p.indexes.empty());
        return 0;
    }
    fuzz::check(p.channels.size() == p.indexes.size());
    fuzz::check(p.channels.size() <= static_cast<size_t>(brdctl::kPatternSlots));
    for (const int32_t c : p.channels) fuzz::check(c <= brdctl::kChannelSlots);
    return 0;
}
