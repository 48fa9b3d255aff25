#include "brdctl/dac/dac_session_values.h"

#include <algorithm>
#include <vector>

#include "brdctl/adc/structured_values.h"
#include "brdctl/dac/format_pattern.h"
#include "kavrel/brdctl.h"

namespace kavrel::brdctl {

namespace {

constexpr AbsentDefault kDacAbsentDefaults[] = {
    {"numberofextraclocks", &BoardRecord::dac_numberofextraclocks, 0},
    {"transceiverdatalengthmultiplier", &BoardRecord::dac_transceiverdatalengthmultiplier, 1},
    {"binarychannelmode", &BoardRecord::dac_binarychannelmode, 0},
    {"ipselection", &BoardRecord::dac_ipselection, 0},
    {"useoldmcfirmware", &BoardRecord::dac_useoldmcfirmware, 0},
};

}  // namespace

int32_t read_dac_lane_mapping(BoardRecord& r, std::string_view value, const KeyRule&) {
    LaneMapping m;
    if (const int32_t s = parse_lane_mapping(value, m); s != KAVREL_OK) return s;
    store_lane_mapping(m, {r.dac_lanemapping_lane, r.dac_lanemapping_target, r.dac_lanemapping_count});
    return KAVREL_OK;
}

int32_t read_format_pattern(BoardRecord& r, std::string_view value, const KeyRule&) {
    FormatPattern p;
    if (const int32_t s = parse_format_pattern(value, p); s != KAVREL_OK) return s;
    std::copy(p.channels.begin(), p.channels.end(), r.dac_formatpattern_channel);
    std::copy(p.indexes.begin(), p.indexes.end(), r.dac_formatpattern_index);
    r.dac_formatpattern_count = static_cast<int32_t>(p.channels.size());
    // Counted afresh, so that a repeated key leaves counts that match the tables.
    std::fill(std::begin(r.dac_formatpattern_channel_count), std::end(r.dac_formatpattern_channel_count), 0u);
    for (const int32_t c : p.channels)
        if (c > 0) ++r.dac_formatpattern_channel_count[c - 1];
    return KAVREL_OK;
}

int32_t read_dac_register_config(BoardRecord& r, std::string_view value, const KeyRule&) {
    return store_text(r.dac_register_config, value);
}

int32_t read_bitpacking_format_pattern(BoardRecord& r, std::string_view value, const KeyRule&) {
    if (const int32_t s = store_text(r.dac_bitpackingformatpattern, value); s != KAVREL_OK) return s;
    std::vector<BitpackEntry> entries;
    if (const int32_t s = parse_bitpacking_pattern(value, entries); s != KAVREL_OK) return s;
    store_bitpack_entries(entries, {r.dac_bitpack_channel, r.dac_bitpack_sample, r.dac_bitpack_msb, r.dac_bitpack_lsb,
                                    r.dac_bitpack_count});
    return KAVREL_OK;
}

std::span<const AbsentDefault> dac_absent_defaults() { return kDacAbsentDefaults; }

void clear_format_pattern(BoardRecord& r) {
    r.dac_formatpattern_count = 0;
    std::fill(std::begin(r.dac_formatpattern_channel), std::end(r.dac_formatpattern_channel), 0);
    std::fill(std::begin(r.dac_formatpattern_index), std::end(r.dac_formatpattern_index), 0);
    std::fill(std::begin(r.dac_formatpattern_channel_count), std::end(r.dac_formatpattern_channel_count), 0u);
}

}  // namespace kavrel::brdctl
