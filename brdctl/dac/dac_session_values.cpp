/*
 * Holds what turns the host's DAC key list into board record fields: the key table, the values for
 * keys left out and the readers for values that are more than one number. Both board builds pass
 * the two tables on in their SessionSide, with a start function that calls clear_format_pattern. A
 * structured row of the key table names its reader, which returns KAVREL_OK or the first error it
 * meets.
 */
#include "brdctl/core/board_profile.h"
#include "brdctl/dac/dac_session_values.h"

#include <algorithm>
#include <vector>

#include "brdctl/session/structured_values.h"
#include "brdctl/dac/format_pattern.h"
#include "kavrel/brdctl.h"

namespace kavrel::brdctl {

namespace {

// Both builds know all five keys. The earlier board's start_dac_session presets none of these
// fields; the revision-D one presets only the multiplier, also to 1, so those two values have to
// stay equal.
constexpr AbsentDefault kDacAbsentDefaults[] = {
    {"numberofextraclocks", &BoardRecord::dac_numberofextraclocks, 0},
    {"transceiverdatalengthmultiplier", &BoardRecord::dac_transceiverdatalengthmultiplier, 1},
    {"binarychannelmode", &BoardRecord::dac_binarychannelmode, 0},
    {"ipselection", &BoardRecord::dac_ipselection, 0},
    {"useoldmcfirmware", &BoardRecord::dac_useoldmcfirmware, 0},
};

// Room for 150 one-digit channel numbers: 150 digits and 149 commas make 299 characters.
constexpr std::size_t kFormatPatternLength = 299;

// Parsing goes into a local mapping first, so a text that fails leaves the record's lane fields as
// they were.
int32_t read_dac_lane_mapping(BoardRecord& r, std::string_view value, const KeyRule&) {
    LaneMapping m;
    if (const int32_t s = parse_lane_mapping(value, m); s != KAVREL_OK) return s;
    store_lane_mapping(m, {r.dac_lanemapping_lane, r.dac_lanemapping_target, r.dac_lanemapping_count});
    return KAVREL_OK;
}

// For "1,2,1,2" the channels are 1,2,1,2, the indexes 1,1,2,2, the count is 4 and the first two
// per-channel counts are 2 each.
int32_t read_format_pattern(BoardRecord& r, std::string_view value, const KeyRule&) {
    FormatPattern p;
    if (const int32_t s = parse_format_pattern(value, p); s != KAVREL_OK) return s;
    // The copies check no bound themselves: parse_format_pattern has already refused more than
    // kPatternSlots entries. Slots past the new count keep older values, so readers must stop at
    // the count.
    std::copy(p.channels.begin(), p.channels.end(), r.dac_formatpattern_channel);
    std::copy(p.indexes.begin(), p.indexes.end(), r.dac_formatpattern_index);
    r.dac_formatpattern_count = static_cast<int32_t>(p.channels.size());
    // Counted afresh, so that a repeated key leaves counts that match the tables.
    std::fill(std::begin(r.dac_formatpattern_channel_count), std::end(r.dac_formatpattern_channel_count), 0u);
    // Channel c is counted in element c - 1. Zero and negative channels are left out, and the
    // parser's limit of kChannelSlots keeps the subscript in range.
    for (const int32_t c : p.channels)
        if (c > 0) ++r.dac_formatpattern_channel_count[c - 1];
    return KAVREL_OK;
}

// Only the text is kept here. The earlier board's configure parses it later, so a list that does
// not parse is refused there.
int32_t read_dac_register_config(BoardRecord& r, std::string_view value, const KeyRule&) {
    return store_text(r.dac_register_config, value);
}

int32_t read_bitpacking_format_pattern(BoardRecord& r, std::string_view value, const KeyRule&) {
    // The text is stored before it is parsed, so a failed parse leaves new text beside old entries
    // in this record; applying lists to DacState::scratch first keeps that from the board's own
    // record.
    if (const int32_t s = store_text(r.dac_bitpackingformatpattern, value); s != KAVREL_OK) return s;
    std::vector<BitpackEntry> entries;
    if (const int32_t s = parse_bitpacking_pattern(value, entries); s != KAVREL_OK) return s;
    store_bitpack_entries(entries, {r.dac_bitpack_channel, r.dac_bitpack_sample, r.dac_bitpack_msb, r.dac_bitpack_lsb,
                                    r.dac_bitpack_count});
    return KAVREL_OK;
}

using R = BoardRecord;

// The two lanemapping rows differ only in build and length limit, so one reader serves both.
constexpr std::size_t kRevisionDLaneMappingLength = 103;
constexpr std::size_t kEarlierLaneMappingLength = 99;

// The revision-D board knows 43 keys, the earlier board 31 of them (with a
// shorter lane mapping).
constexpr KeyRule kDacKeys[] = {
    decimal_key("leddebug", &R::leddebug),
    only_in(kRevisionDKeys, decimal_key("vodvalue", &R::dac_vodvalue, &R::dac_vodvalue_given)),
    only_in(kRevisionDKeys, decimal_key("bitpacking", &R::dac_bitpacking)),
    only_in(kRevisionDKeys, structured_key("lanemapping", read_dac_lane_mapping, kRevisionDLaneMappingLength)),
    only_in(kEarlierKeys, structured_key("lanemapping", read_dac_lane_mapping, kEarlierLaneMappingLength)),
    decimal_key("ipselection", &R::dac_ipselection),
    automatic_key("jesdipcore_f", &R::dac_jesdipcore_f),
    automatic_key("jesdipcore_k", &R::dac_jesdipcore_k),
    automatic_key("jesdipcore_l", &R::dac_jesdipcore_l),
    automatic_key("jesdipcore_m", &R::dac_jesdipcore_m),
    automatic_key("jesdipcore_n", &R::dac_jesdipcore_n),
    automatic_key("jesdipcore_s", &R::dac_jesdipcore_s),
    automatic_key("numberofbits", &R::dac_numberofbits),
    only_in(kRevisionDKeys, automatic_key("skipreconfig", &R::dac_skipreconfig)),
    automatic_key("jesdipcore_cs", &R::dac_jesdipcore_cs),
    automatic_key("jesdipcore_hd", &R::dac_jesdipcore_hd),
    structured_key("formatpattern", read_format_pattern, kFormatPatternLength),
    automatic_key("jesdipcore_scr", &R::dac_jesdipcore_scr),
    only_in(kRevisionDKeys, automatic_key("selftriggering", &R::dac_selftriggering)),
    decimal_key("transceivermode", &R::dac_transceivermode),
    structured_key("register_config", read_dac_register_config, kRegisterConfigLength, &R::dac_register_config_given),
    only_in(kRevisionDKeys, automatic_key("jesdtxdatadelay", &R::dac_jesdtxdatadelay)),
    automatic_key("fabricpllcounter", &R::dac_fabricpllcounter),
    decimal_key("invertserdesdata", &R::dac_invertserdesdata),
    decimal_key("numberofchannels", &R::dac_numberofchannels),
    automatic_key("jesdipcore_jesdv", &R::dac_jesdipcore_jesdv),
    decimal_key("useoldmcfirmware", &R::dac_useoldmcfirmware),
    only_in(kRevisionDKeys, decimal_key("singlegeneration", &R::dac_singlegeneration)),
    automatic_key("jesdipcore_ntotal", &R::dac_jesdipcore_ntotal),
    automatic_key("jesdipcore_enable", &R::dac_jesdipcore_enable),
    automatic_key("binarychannelmode", &R::dac_binarychannelmode),
    decimal_key("invertsyncpolarity", &R::dac_invertsyncpolarity),
    automatic_key("sysrefbasedtrigger", &R::dac_sysrefbasedtrigger),
    automatic_key("jesdipcore_tailbits", &R::dac_jesdipcore_tailbits),
    automatic_key("jesdipcore_subclass", &R::dac_jesdipcore_subclass),
    decimal_key("numberofextraclocks", &R::dac_numberofextraclocks),
    only_in(kRevisionDKeys, automatic_key("jesdipcore_lanesync", &R::dac_jesdipcore_lanesync)),
    only_in(kRevisionDKeys,
            structured_key("bitpackingformatpattern", read_bitpacking_format_pattern, kBitpackTextLength)),
    only_in(kRevisionDKeys, decimal_key("triggeroutputpulsewidth", &R::dac_triggeroutputpulsewidth)),
    only_in(kRevisionDKeys, decimal_key("triggeroutputdefaultstate", &R::dac_triggeroutputdefaultstate)),
    decimal_key("sysrefbasedmasterslavetrigger", &R::dac_sysrefbasedmasterslavetrigger),
    only_in(kRevisionDKeys, decimal_key("triggerinputpolarityselection", &R::dac_triggerinputpolarityselection)),
    only_in(kRevisionDKeys, decimal_key("enableindividuallaneinversion", &R::dac_enableindividuallaneinversion)),
    decimal_key("transceiverdatalengthmultiplier", &R::dac_transceiverdatalengthmultiplier),
};

}  // namespace

// The table is constexpr and needs no run-time initialisation, so the session files can call this
// while setting up their own kDacSession constants.
std::span<const KeyRule> dac_keys() { return kDacKeys; }

std::span<const AbsentDefault> dac_absent_defaults() { return kDacAbsentDefaults; }

void clear_format_pattern(BoardRecord& r) {
    r.dac_formatpattern_count = 0;
    // Whole tables are zeroed because read_format_pattern overwrites only as many slots as it has
    // entries.
    std::fill(std::begin(r.dac_formatpattern_channel), std::end(r.dac_formatpattern_channel), 0);
    std::fill(std::begin(r.dac_formatpattern_index), std::end(r.dac_formatpattern_index), 0);
    std::fill(std::begin(r.dac_formatpattern_channel_count), std::end(r.dac_formatpattern_channel_count), 0u);
}

}  // namespace kavrel::brdctl
