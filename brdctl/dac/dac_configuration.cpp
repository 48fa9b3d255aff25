// DAC session configuration: lane routing, sync polarity, lane inversion,
// the multiframe word, the JESD204B transmitter in its two layouts and the
// host's register list; then the session is ready for uploads.
#include <vector>

#include "brdctl/dac/dac_state.h"
#include "brdctl/session/register_lists.h"
#include "brdctl/session/key_tables.h"
#include "brdctl/core/context.h"
#include "brdctl/core/exports.h"
#include "brdctl/core/registers.h"
#include "brdctl/dac/dac_settings.h"
#include "brdctl/dac/playback_registers.h"

namespace kavrel::brdctl {

namespace {

constexpr uint32_t kLaneRouteBase = 17;  // target t routes at (t + 17) x 16384
constexpr uint32_t kLaneRouteStride = 16384;
constexpr uint32_t kSyncPolarity = 0x64000;
constexpr uint32_t kLaneInversion = 0x68000;
constexpr uint32_t kTransmitterLanes = 8;
// Shortest multiframe the alignment word can describe: K x F / 4 octet groups.
constexpr uint32_t kMinMultiframeOctets = 4;

uint32_t multiframe_octets(const BoardRecord& r) { return r.dac_jesdipcore_k * r.dac_jesdipcore_f; }

// Lanes' alignment word: the multiframe in 4-octet groups, less the part of
// the lane-count dependent boundary that does not fill a whole group.
uint32_t multiframe_word(const BoardRecord& r) {
    const uint32_t t = multiframe_octets(r) / 4;
    uint32_t b = 0;
    switch (r.dac_jesdipcore_l) {
    case 1: b = 24; break;
    case 2: b = 16; break;
    case 4: b = 12; break;
    case 8: b = 10; break;
    default: break;
    }
    const uint32_t remainder = b % t;
    const uint32_t high = remainder != 0 ? ((t - remainder) << 16) : 0;
    return high + ((t - 1) & 0xFF);
}

// The initial-lane-alignment checksum of lane i (device and bank 0, JESDV 1).
uint32_t lane_checksum(const BoardRecord& r, uint32_t lane) {
    const uint32_t sum = r.dac_jesdipcore_f + r.dac_jesdipcore_k + r.dac_jesdipcore_l + r.dac_jesdipcore_m +
                         r.dac_jesdipcore_n + r.dac_jesdipcore_ntotal + r.dac_jesdipcore_s + r.dac_jesdipcore_cs +
                         r.dac_jesdipcore_hd + r.dac_jesdipcore_scr + r.dac_jesdipcore_subclass - 6 + lane;
    return sum & 0xFF;
}

uint32_t four_checksums(const BoardRecord& r, uint32_t first_lane) {
    uint32_t word = 0;
    for (uint32_t i = 0; i < 4; ++i) word |= lane_checksum(r, first_lane + i) << (8 * i);
    return word;
}

// The link parameters packed into the IP core's configuration words.
int32_t write_packed_layout(const BoardRecord& r) {
    const uint32_t F = r.dac_jesdipcore_f, K = r.dac_jesdipcore_k, L = r.dac_jesdipcore_l, M = r.dac_jesdipcore_m,
                   N = r.dac_jesdipcore_n, NT = r.dac_jesdipcore_ntotal, S = r.dac_jesdipcore_s;
    WriteSequence w;
    for (uint32_t lane = 0; lane < kTransmitterLanes; ++lane) w(0x40004 + 4 * lane, lane >= L ? 2 : 0);
    // Sums modulo 2^32: a field out of range carries into its neighbour.
    w(0x40094, (M - 1) * (1u << 24) + (K - 1) * (1u << 16) + (F - 1) * (1u << 8) + r.dac_jesdipcore_scr * (1u << 7) +
                   (L - 1));
    w(0x40098, (N - 1) + r.dac_jesdipcore_cs * (1u << 6) + (NT - 1) * (1u << 8) +
                   r.dac_jesdipcore_subclass * (1u << 13) + (S - 1) * (1u << 16) + r.dac_jesdipcore_jesdv * (1u << 21) +
                   r.dac_jesdipcore_tailbits * (1u << 24) + r.dac_jesdipcore_hd * (1u << 31));
    if (r.dac_useoldmcfirmware == 0) {
        constexpr uint32_t kLaneIdsLow = 0x03020100, kLaneIdsHigh = 0x07060504;
        w(0x400A0, kLaneIdsLow)(0x400A4, kLaneIdsHigh)(0x400B0, four_checksums(r, 0))(0x400B4, four_checksums(r, 4));
    }
    w(0x400C0, K * F - 4)(0x40400, L - 1)(0x40404, F - 1)(0x40050, r.dac_jesdipcore_lanesync)(0x40054, 2);
    return w.status();
}

// The IP core's own register per parameter, then per-lane alignment data.
int32_t write_separate_layout(const BoardRecord& r) {
    const uint32_t F = r.dac_jesdipcore_f, K = r.dac_jesdipcore_k, L = r.dac_jesdipcore_l, M = r.dac_jesdipcore_m,
                   N = r.dac_jesdipcore_n, NT = r.dac_jesdipcore_ntotal, S = r.dac_jesdipcore_s,
                   CS = r.dac_jesdipcore_cs, HD = r.dac_jesdipcore_hd, SCR = r.dac_jesdipcore_scr,
                   SUBCLASS = r.dac_jesdipcore_subclass;
    WriteSequence w;
    w(0x40010, CS)(0x40020, F)(0x40030, HD)(0x40040, K - 1)(0x40050, L - 1)(0x40060, M - 1)(0x40070, N - 1)
        (0x40080, NT - 1)(0x40090, S - 1)(0x400A0, SCR)(0x400C0, r.dac_jesdipcore_tailbits)(0x400F0, SUBCLASS);
    for (uint32_t lane = 0; lane < L; ++lane) {
        const uint32_t base = 0x40800 + 0x40 * lane;
        // Word 2 carries JESDV 1 whatever the session says.
        w(base, lane * (1u << 8) + SCR * (1u << 7) + (L - 1))
            (base + 0x10, (F - 1) * (1u << 24) + (K - 1) * (1u << 16) + (M - 1) * (1u << 8) + CS * (1u << 6) + (N - 1))
            (base + 0x20, (SUBCLASS * (1u << 5) + NT - 1) * (1u << 24) + (32 + S - 1) * (1u << 16) + HD * (1u << 15))
            (base + 0x30, lane_checksum(r, lane) << 16);
    }
    w(0x400B0, 1);
    return w.status();
}

// What the record must hold for the steps below to be carried out: the
// lane pairs within their tables, at most 30 register triples, a multiframe
// of at least 4 octets, and (separate layout) no more lanes than the
// transmitter has. Checked before anything is written.
int32_t check_session(const BoardRecord& r, std::vector<RegisterTriple>& triples) {
    if (r.dac_lanemapping_count < 0 || r.dac_lanemapping_count > kLanePairs) return KAVREL_BEYOND_LIMITS;
    if (multiframe_octets(r) < kMinMultiframeOctets) return KAVREL_BEYOND_LIMITS;
    if (r.dac_ipselection == 1 && r.dac_jesdipcore_l > kTransmitterLanes) return KAVREL_BEYOND_LIMITS;
    if (r.dac_register_config_given != 0 && parse_register_list(stored_text(r.dac_register_config), triples) != 0)
        return KAVREL_BEYOND_LIMITS;
    return KAVREL_OK;
}

int32_t configure(Context& ctx, const DacSessionSettings& settings) {
    dac_state().dac_upload_position = 0;
    BoardRecord* r = ctx.current();
    if (!r) return KAVREL_NO_BOARD;
    std::vector<RegisterTriple> triples;
    if (r->dac_skipreconfig == 0) {
        if (const int32_t s = check_session(*r, triples); s != KAVREL_OK) return s;
    }
    copy_dac_settings(*r, settings);
    if (r->dac_skipreconfig != 0) return KAVREL_OK;

    WriteSequence w;
    for (int32_t p = 0; p < r->dac_lanemapping_count; ++p)
        w((r->dac_lanemapping_target[p] + kLaneRouteBase) * kLaneRouteStride, r->dac_lanemapping_lane[p]);
    w(kSyncPolarity, static_cast<uint32_t>(r->dac_invertsyncpolarity))
        (kLaneInversion, lane_inversion_mask(r->dac_enableindividuallaneinversion, r->dac_invertserdesdata))
        (kMultiframeWord, multiframe_word(*r));
    if (w.status() != 0) return w.status();
    const int32_t layout = r->dac_ipselection == 1 ? write_separate_layout(*r) : write_packed_layout(*r);
    if (layout != 0) return layout;
    if (const int32_t s = print_and_write_register_list(triples); s != 0) return s;

    ready_for_uploads(*r);
    return KAVREL_OK;
}

}  // namespace

}  // namespace kavrel::brdctl

using namespace kavrel::brdctl;

extern "C" int32_t KAVREL72BrdCtrl_Configure_KAVREL72_DAC_Session(const DacSessionSettings* settings) {
    if (!settings) return KAVREL_BEYOND_LIMITS;
    return guarded([&] { return configure(context(), *settings); });
}
