/*
 * Turns the values of an ADC key list into BoardRecord fields and computes the fields that follow
 * from them. The key table binds a key to a field directly or, for structured text, to a reader
 * function that fills the record. derive_adc_session works on the result, so it has to run after
 * the keys and the absent defaults are in place. Channel numbers are one-based, with channel c
 * keeping its slot count at index c - 1, and table counts are clamped before they limit a loop.
 */
#include "brdctl/adc/adc_session_values.h"

#include <algorithm>
#include <vector>

#include "brdctl/adc/channel_pattern.h"
#include "brdctl/core/board_profile.h"
#include "brdctl/session/structured_values.h"
#include "kavrel/brdctl.h"

namespace kavrel::brdctl {

namespace {

// Values for keys the list does not contain. The multiplier defaults to 1 because the earlier
// board's capture start multiplies the capture length by it in the transceiver modes, where 0
// would wipe the length out. A bitpacking of 0 makes derive_adc_session count slots from the
// channel pattern.
constexpr AbsentDefault kAdcAbsentDefaults[] = {
    {"bitpacking", &BoardRecord::bitpacking, 0},
    {"ipselection", &BoardRecord::ipselection, 0},
    {"useoldmcfirmware", &BoardRecord::useoldmcfirmware, 0},
    {"transceiverdatalengthmultiplier", &BoardRecord::transceiverdatalengthmultiplier, 1},
};

// Valid entries of a table whose count field may hold anything.
std::size_t valid(int32_t count, int capacity) { return static_cast<std::size_t>(std::clamp(count, 0, capacity)); }

// Counts how often each channel occurs in the pattern: 1,2,1 gives channel 1 two slots and channel
// 2 one. It adds to what is there, so the caller must have zeroed the counts.
void count_pattern_slots(BoardRecord& r) {
    for (std::size_t k = 0; k < valid(r.channel_pattern_count, kPatternSlots); ++k) {
        const int32_t c = r.channel_pattern[k];
        // Entries outside 1 to kChannelSlots are skipped, since c - 1 would index outside the
        // array; a 0 in the pattern therefore takes up a position without counting for a channel.
        if (c >= 1 && c <= kChannelSlots) ++r.channel_slot_count[c - 1];
    }
}

// Samples per packing group of each channel, and the group's bit sums.
int32_t count_bitpack_samples(BoardRecord& r) {
    // Channel numbers up to numberofchannels index channel_slot_count below, so a larger number is
    // refused before anything is written. A zero or negative number passes and just leaves the
    // channel loop empty.
    if (r.numberofchannels > kChannelSlots) return KAVREL_BEYOND_LIMITS;
    const std::size_t entries = valid(r.bitpack_entry_count, kBitpackEntries);
    // A channel's count is the highest sample number among its entries, not the number of entries.
    // A sample split over two bit ranges thus counts once: entries with sample numbers 1, 2 and 2
    // give 2.
    for (int32_t c = 1; c <= r.numberofchannels; ++c)
        for (std::size_t k = 0; k < entries; ++k)
            if (r.bitpack_channel[k] == static_cast<uint32_t>(c))
                r.channel_slot_count[c - 1] = std::max(r.channel_slot_count[c - 1], r.bitpack_sample[k]);
    // The record may still hold the sums of an earlier session, and the loop only adds to them.
    r.bitpack_data_bits = 0;
    r.bitpack_group_bits = 0;
    for (std::size_t k = 0; k < entries; ++k) {
        const uint32_t span = r.bitpack_msb[k] - r.bitpack_lsb[k];  // unsigned on purpose
        const uint32_t data = r.bitpack_channel[k] != 0 ? 1u : 0u;
        // Both bit limits are inclusive, hence the + 1: msb 15 and lsb 0 give a span of 15 and 16
        // data bits. Entries of channel 0 carry no data and add nothing to this sum.
        r.bitpack_data_bits += data ? span + 1 : 0;
        r.bitpack_group_bits += span + data;
    }
    return KAVREL_OK;
}

// Counts the distinct channels the pattern names within numberofchannels. With two channels, the
// pattern 1,2,1,4 gives 2: the repeated 1 counts once and the 4 is out of range. The flags are
// indexed by channel number itself, so the array has one extra element and element 0 stays false.
int32_t count_active_channels(const BoardRecord& r) {
    bool present[kChannelSlots + 1] = {};
    for (std::size_t k = 0; k < valid(r.channel_pattern_count, kPatternSlots); ++k) {
        const int32_t c = r.channel_pattern[k];
        if (c >= 1 && c <= std::min(r.numberofchannels, kChannelSlots)) present[c] = true;
    }
    return static_cast<int32_t>(std::count(std::begin(present), std::end(present), true));
}

constexpr std::size_t kAdcShortValueLength = 103;  // channelpattern, lanemapping

int32_t read_adc_lane_mapping(BoardRecord& r, std::string_view value, const KeyRule&) {
    LaneMapping m;
    // Parsing goes into a local mapping, so a malformed value returns its status with the stored
    // lanes untouched.
    if (const int32_t s = parse_lane_mapping(value, m); s != KAVREL_OK) return s;
    store_lane_mapping(m, {r.lane_map_lane, r.lane_map_value, r.lane_map_count});
    return KAVREL_OK;
}

int32_t read_channel_pattern(BoardRecord& r, std::string_view value, const KeyRule&) {
    ChannelPattern p;
    if (const int32_t s = parse_channel_pattern(value, p); s != KAVREL_OK) return s;
    std::copy(p.channels.begin(), p.channels.end(), r.channel_pattern);
    std::copy(p.slot_indexes.begin(), p.slot_indexes.end(), r.channel_slot_index);
    // Only the first channel_pattern_count entries belong to the new pattern. A shorter pattern
    // leaves older entries behind it in the arrays, so readers must stop at this count.
    r.channel_pattern_count = static_cast<int32_t>(p.channels.size());
    r.channel_slot_count_total = r.channel_pattern_count;
    r.channel_pattern_uneven = check_channel_repetition(p.channels);
    return KAVREL_OK;
}

// Keeps the list as text without checking its triples; the earlier board parses it only when the
// session is configured, so a bad list can still pass initialisation.
int32_t read_adc_register_config(BoardRecord& r, std::string_view value, const KeyRule&) {
    return store_text(r.register_config, value);
}

int32_t read_bitpacking_channel_pattern(BoardRecord& r, std::string_view value, const KeyRule&) {
    // The text is stored before it is parsed, so a parse failure leaves the new text beside the
    // old entries. Such a half-changed record stays in the scratch copy that the session list is
    // applied to first.
    if (const int32_t s = store_text(r.bitpackingchannelpattern, value); s != KAVREL_OK) return s;
    std::vector<BitpackEntry> entries;
    if (const int32_t s = parse_bitpacking_pattern(value, entries); s != KAVREL_OK) return s;
    store_bitpack_entries(entries,
                          {r.bitpack_channel, r.bitpack_sample, r.bitpack_msb, r.bitpack_lsb, r.bitpack_entry_count});
    return KAVREL_OK;
}

using R = BoardRecord;

// The revision-D board knows 59 keys, the earlier board 47 of them.
constexpr KeyRule kAdcKeys[] = {
    decimal_key("adcmode", &R::adcmode),
    decimal_key("leddebug", &R::leddebug),
    only_in(kRevisionDKeys, decimal_key("vodvalue", &R::vodvalue, &R::vodvalue_given)),
    decimal_key("check_fclk", &R::check_fclk),
    decimal_key("bitpacking", &R::bitpacking),
    structured_key("lanemapping", read_adc_lane_mapping, kAdcShortValueLength),
    decimal_key("ipselection", &R::ipselection),
    decimal_key("lsb/msbfirst", &R::lsb_msbfirst),
    decimal_key("numberofbits", &R::numberofbits),
    automatic_key("jesdipcore_f", &R::jesdipcore_f),
    automatic_key("jesdipcore_k", &R::jesdipcore_k),
    automatic_key("jesdipcore_l", &R::jesdipcore_l),
    automatic_key("jesdipcore_m", &R::jesdipcore_m),
    automatic_key("jesdipcore_n", &R::jesdipcore_n),
    automatic_key("jesdipcore_s", &R::jesdipcore_s),
    only_in(kRevisionDKeys, automatic_key("skipreconfig", &R::skipreconfig)),
    automatic_key("jesdipcore_cs", &R::jesdipcore_cs),
    automatic_key("jesdipcore_hd", &R::jesdipcore_hd),
    automatic_key("jesdipcore_scr", &R::jesdipcore_scr),
    only_in(kRevisionDKeys, automatic_key("selftriggering", &R::selftriggering)),
    structured_key("channelpattern", read_channel_pattern, kAdcShortValueLength),
    decimal_key("transceivermode", &R::transceivermode),
    decimal_key("mintailbitssize", &R::mintailbitssize),
    structured_key("register_config", read_adc_register_config, kRegisterConfigLength, &R::register_config_given),
    decimal_key("numberofchannels", &R::numberofchannels),
    automatic_key("fabricpllcounter", &R::fabricpllcounter),
    decimal_key("invertserdesdata", &R::invertserdesdata),
    decimal_key("group128bitsflag", &R::group128bitsflag),
    automatic_key("jesdipcore_jesdv", &R::jesdipcore_jesdv),
    decimal_key("useoldmcfirmware", &R::useoldmcfirmware),
    automatic_key("jesdipcore_ntotal", &R::jesdipcore_ntotal),
    automatic_key("jesdipcore_enable", &R::jesdipcore_enable),
    only_in(kRevisionDKeys, automatic_key("timeaverageenable", &R::timeaverageenable)),
    decimal_key("centre/edgealigned", &R::centre_edgealigned),
    decimal_key("adcoutputinterface", &R::adcoutputinterface),
    decimal_key("invertsyncpolarity", &R::invertsyncpolarity),
    automatic_key("sysrefbasedtrigger", &R::sysrefbasedtrigger),
    automatic_key("jesdipcore_tailbits", &R::jesdipcore_tailbits),
    automatic_key("jesdipcore_lanesync", &R::jesdipcore_lanesync),
    automatic_key("jesdipcore_subclass", &R::jesdipcore_subclass),
    decimal_key("iscapturetriggersma", &R::iscapturetriggersma),
    ignored_key("channelmappingindexes"),
    decimal_key("even/oddbitsatposedge", &R::even_oddbitsatposedge),
    decimal_key("numberofbitspersample", &R::numberofbitspersample),
    decimal_key("frameclockmappingindex", &R::frameclockmappingindex),
    decimal_key("capturetriggerpolarity", &R::capturetriggerpolarity),
    decimal_key("numberofwiresperchannel", &R::numberofwiresperchannel),
    only_in(kRevisionDKeys, decimal_key("timeaveragetriggerdelay", &R::timeaveragetriggerdelay)),
    only_in(kRevisionDKeys, decimal_key("timeaveragecapturedelay", &R::timeaveragecapturedelay)),
    only_in(kRevisionDKeys, decimal_key("triggeroutputpulsewidth", &R::triggeroutputpulsewidth)),
    structured_key("bitpackingchannelpattern", read_bitpacking_channel_pattern, kBitpackTextLength),
    only_in(kRevisionDKeys, decimal_key("triggeroutputdefaultstate", &R::triggeroutputdefaultstate)),
    only_in(kRevisionDKeys, decimal_key("timeaveragenumberofcaptures", &R::timeaveragenumberofcaptures)),
    decimal_key("numberofbitclksinafclkperiod", &R::numberofbitclksinafclkperiod),
    only_in(kRevisionDKeys, decimal_key("timeaveragetriggerpulsewidth", &R::timeaveragetriggerpulsewidth)),
    decimal_key("sysrefbasedmasterslavetrigger", &R::sysrefbasedmasterslavetrigger),
    only_in(kRevisionDKeys, decimal_key("triggerinputpolarityselection", &R::triggerinputpolarityselection)),
    only_in(kRevisionDKeys, decimal_key("enableindividuallaneinversion", &R::enableindividuallaneinversion)),
    decimal_key("transceiverdatalengthmultiplier", &R::transceiverdatalengthmultiplier),
};

}  // namespace

// The span refers to a constant-initialised table, so the session descriptions in other source
// files can call this during their own static initialisation, whatever order the files are
// initialised in.
std::span<const KeyRule> adc_keys() { return kAdcKeys; }

std::span<const AbsentDefault> adc_absent_defaults() { return kAdcAbsentDefaults; }

int32_t derive_adc_session(BoardRecord& r) {
    // Both branches build on the existing counts, one by incrementing and one by taking a maximum,
    // so leftovers of an earlier session would distort them.
    std::fill(std::begin(r.channel_slot_count), std::end(r.channel_slot_count), 0u);
    if (r.bitpacking == 0)
        count_pattern_slots(r);
    else if (const int32_t s = count_bitpack_samples(r); s != KAVREL_OK)
        return s;
    // Taken from the channel pattern even when bit packing supplied the slot counts. It is not
    // reached when the packing count fails, so the old value then remains.
    r.active_channel_count = count_active_channels(r);
    return KAVREL_OK;
}

}  // namespace kavrel::brdctl
