// ADC sessions filled straight into the board record, as the session
// initialisation leaves them (used by the tests and the benchmarks).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "brdctl/core/board_record.h"
#include "kavrel/brdctl.h"

namespace kavrel::test {

// The channel pattern in plain form, with the slot indexes, per-channel
// slot counts and the derived fields the session parser sets.
inline void set_channel_pattern(brdctl::BoardRecord& r, std::span<const int32_t> pattern) {
    std::memset(r.channel_slot_count, 0, sizeof r.channel_slot_count);
    uint32_t seen[brdctl::kChannelSlots + 1] = {};
    int k = 0;
    for (int32_t c : pattern) {
        r.channel_pattern[k] = c;
        r.channel_slot_index[k] = c == 0 ? 0 : static_cast<int32_t>(++seen[c]);
        if (c > 0) ++r.channel_slot_count[c - 1];
        ++k;
    }
    r.channel_pattern_count = r.channel_slot_count_total = k;
    int32_t max = 0;
    for (int32_t c : pattern) max = c > max ? c : max;
    r.channel_pattern_uneven = 0;
    for (int32_t c = 2; c <= max; ++c)
        if (seen[c] != seen[c - 1]) r.channel_pattern_uneven = 1;
    r.active_channel_count = 0;
    for (int32_t v = 1; v <= r.numberofchannels; ++v)
        if (seen[v]) ++r.active_channel_count;
}

struct BitpackField {
    uint32_t channel, sample, msb, lsb;
};

// Bit packing as the session parser leaves it: entries, sums and per-channel
// largest sample numbers.
inline void set_bitpacking(brdctl::BoardRecord& r, std::span<const BitpackField> fields) {
    r.bitpacking = 1;
    r.bitpack_entry_count = 0;
    r.bitpack_data_bits = r.bitpack_group_bits = 0;
    std::memset(r.channel_slot_count, 0, sizeof r.channel_slot_count);
    for (const auto& f : fields) {
        const int e = r.bitpack_entry_count++;
        r.bitpack_channel[e] = f.channel;
        r.bitpack_sample[e] = f.sample;
        r.bitpack_msb[e] = f.msb;
        r.bitpack_lsb[e] = f.lsb;
        if (f.channel) {
            r.bitpack_data_bits += f.msb - f.lsb + 1;
            r.bitpack_group_bits += f.msb - f.lsb + 1;
            if (f.channel <= static_cast<uint32_t>(r.numberofchannels))
                r.channel_slot_count[f.channel - 1] = std::max(r.channel_slot_count[f.channel - 1], f.sample);
        } else {
            r.bitpack_group_bits += f.msb - f.lsb;
        }
    }
}

// The console's session (four channels, pattern 1,1,2,2,3,3,4,4, 16 bits,
// JESD204B F 2 K 10 L 4 M 4 N 16 N' 16 S 1, transceiver mode 1).
inline void console_session(brdctl::BoardRecord& r) {
    r.numberofchannels = 4;
    r.numberofbits = 16;
    set_channel_pattern(r, std::vector<int32_t>{1, 1, 2, 2, 3, 3, 4, 4});
    r.jesdipcore_cs = 0;
    r.jesdipcore_f = 2;
    r.jesdipcore_hd = 0;
    r.jesdipcore_k = 10;
    r.jesdipcore_l = 4;
    r.jesdipcore_m = 4;
    r.jesdipcore_n = 16;
    r.jesdipcore_ntotal = 16;
    r.jesdipcore_s = 1;
    r.jesdipcore_scr = 0;
    r.jesdipcore_tailbits = 0;
    r.jesdipcore_lanesync = 1;
    r.jesdipcore_subclass = 1;
    r.jesdipcore_jesdv = 1;
    r.transceivermode = 1;
    r.lane_map_count = 4;
    for (uint32_t i = 0; i < 4; ++i) r.lane_map_lane[i] = r.lane_map_value[i] = i;
    std::strcpy(r.register_config, "-");
    r.register_config_given = 1;
    r.transceiverdatalengthmultiplier = 1;
    r.sysrefbasedtrigger = 169;
    r.triggeroutputpulsewidth = 32;
    r.timeaveragenumberofcaptures = 1;
    r.cycle_count = r.chunks_per_cycle = r.chunks_in_last_cycle = 1;
}

inline constexpr int32_t kConsolePattern[] = {1, 1, 2, 2, 3, 3, 4, 4};
inline constexpr int32_t kXorOp[] = {1};
inline constexpr int32_t kXorOffsetBinary[] = {0x8000};

// Outputs of one readback call.
struct ReadbackResult {
    int32_t status = -1;
    int32_t kept = -1;
    uint32_t total = 0;
    int32_t legacy_state = -7;
    int32_t zero = -7;
    int32_t more = -7;
};

}  // namespace kavrel::test
