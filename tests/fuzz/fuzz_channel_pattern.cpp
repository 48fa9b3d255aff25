// ADC channel patterns: parallel tables within the record's sizes, channel
// numbers within the per-channel tables.
#include "brdctl/adc/channel_pattern.h"
#include "brdctl/core/board_record.h"
#include "fuzz_input.h"
#include "kavrel/brdctl.h"

using namespace kavrel;

// Parses the input as one text and, only when it is accepted, passes the channel table on to the
// repetition check, whose answer must be 0 or 1.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    brdctl::ChannelPattern p;
    if (brdctl::parse_channel_pattern(fuzz::as_text(data, size), p) != KAVREL_OK) {
        // A refusal must leave both tables empty, so no caller sees half a pattern.
        fuzz::check(p.channels.empty() && p.slot_indexes.empty());
        return 0;
    }
    fuzz::check(p.channels.size() == p.slot_indexes.size());
    fuzz::check(p.channels.size() <= static_cast<size_t>(brdctl::kPatternSlots));
    for (const int32_t c : p.channels) fuzz::check(c <= brdctl::kChannelSlots);
    const int32_t uneven = brdctl::check_channel_repetition(p.channels);
    fuzz::check(uneven == 0 || uneven == 1);
    return 0;
}
