// ADC session configuration: lane mapping, sync and lane polarity, the
// JESD204B receiver block in its two layouts, and the host's register list.
#include <cstdio>
#include <vector>

#include "brdctl/adc/adc_state.h"
#include "brdctl/session/register_lists.h"
#include "brdctl/session/key_tables.h"
#include "brdctl/core/context.h"
#include "brdctl/core/exports.h"
#include "brdctl/core/registers.h"

namespace kavrel::brdctl {

namespace {

// For example, lane 2 maps at (0x111 + 2) * 0x4000 = 0x44C000.
constexpr uint32_t kLaneMapBase = 0x111;  // lane n maps at (0x111 + n) * 0x4000
constexpr uint32_t kLaneMapStride = 0x4000;
constexpr uint32_t kSyncPolarity = 0x464000;
constexpr uint32_t kLaneInversion = 0x468000;
constexpr uint32_t kJesdControl = 0x46C000;
constexpr int kReceiverLanes = 8;

// The IP core's own register per parameter.
int32_t write_layout_a(const BoardRecord& r) {
    WriteSequence w;
    // 0x4400B0 takes 0 before the parameters and 1 after them, so the two writes must stay first
    // and last. Fields written with - 1 hold a count less one: eight lanes go out as 7.
    w(0x4400B0, 0)
        (0x440010, r.jesdipcore_cs)
        (0x440020, r.jesdipcore_f)
        (0x440030, r.jesdipcore_hd)
        (0x440040, r.jesdipcore_k - 1)
        (0x440050, r.jesdipcore_l - 1)
        (0x440060, r.jesdipcore_m - 1)
        (0x440070, r.jesdipcore_n - 1)
        (0x440080, r.jesdipcore_ntotal - 1)
        (0x440090, r.jesdipcore_s - 1)
        (0x4400A0, r.jesdipcore_scr)
        (0x4400C0, r.jesdipcore_tailbits)
        (0x4400D0, r.jesdipcore_lanesync)
        (0x4400F0, r.jesdipcore_subclass)
        (0x4400B0, 1);
    return w.status();
}

// The link-configuration octets packed into two words.
int32_t write_layout_b(const BoardRecord& r) {
    WriteSequence w;
    if (r.useoldmcfirmware == 0) w(kJesdControl, 1);
    // Each of the eight lanes has its own word, 2 for lanes beyond the link's count and 0 for the
    // rest. With jesdipcore_l = 4, 0x440004..0x440010 take 0 and 0x440014..0x440020 take 2.
    for (uint32_t lane = 1; lane <= kReceiverLanes; ++lane)
        w(0x440004 + 4 * (lane - 1), r.jesdipcore_l < lane ? 2 : 0);
    // Sums modulo 2^32, as the octets are defined: a field out of range
    // carries into its neighbour.
    const uint32_t octets_3_6 = (r.jesdipcore_m - 1) * (1u << 24) + (r.jesdipcore_k - 1) * (1u << 16) +
                                (r.jesdipcore_f - 1) * (1u << 8) + r.jesdipcore_scr * (1u << 7) +
                                (r.jesdipcore_l - 1);
    // With jesdv 1, s 1, subclass 1, ntotal 16, n 14 and the other fields 0, this gives 0x200000 +
    // 0x2000 + 0xF00 + 0xD = 0x00202F0D.
    const uint32_t octets_7_10 = r.jesdipcore_hd * (1u << 31) + r.jesdipcore_tailbits * (1u << 24) +
                                 r.jesdipcore_jesdv * (1u << 21) + (r.jesdipcore_s - 1) * (1u << 16) +
                                 r.jesdipcore_subclass * (1u << 13) + (r.jesdipcore_ntotal - 1) * (1u << 8) +
                                 r.jesdipcore_cs * (1u << 6) + (r.jesdipcore_n - 1);
    // Addresses don't carry over from the other layout: 0x4400C0 takes f * k - 4 here (60 for f =
    // 2, k = 32) but the tail bits there, and 0x440050 takes lanesync instead of the lane count.
    w(0x440094, octets_3_6)
        (0x440098, octets_7_10)
        (0x4400C0, r.jesdipcore_f * r.jesdipcore_k - 4)
        (0x440400, r.jesdipcore_l - 1)
        (0x440404, r.jesdipcore_f - 1)
        (0x440050, r.jesdipcore_lanesync);
    if (r.sysrefbasedmasterslavetrigger == 1) w(0x440054, 5);
    // When both flags are 1, 0x801 follows the 5 to the same address. A flag of 0 instead ends the
    // sequence by writing 0 to kJesdControl, pairing with the 1 written at its start.
    if (r.useoldmcfirmware == 1)
        w(0x440054, 0x801);
    else if (r.useoldmcfirmware == 0)
        w(kJesdControl, 0);
    return w.status();
}

int32_t configure(Context& ctx, const double& sampling_rate) {
    BoardRecord* r = ctx.current();
    // A list longer than 30 triples is refused before anything is done.
    std::vector<RegisterTriple> triples;
    // False without a board, so the null pointer is not followed before the check below.
    const bool list = r && r->skipreconfig == 0 && r->register_config_given == 1;
    if (list && parse_register_list(stored_text(r->register_config), triples) != 0) return KAVREL_BEYOND_LIMITS;
    if (r && (r->lane_map_count < 0 || r->lane_map_count > kLanePairs)) return KAVREL_BEYOND_LIMITS;

    // Reset even when there is no board, but left as it was when one of the two limits above
    // refuses the call.
    adc_state().readback_pattern_phase = 0;
    if (!r) return KAVREL_NO_BOARD;
    r->configure_argument = sampling_rate;
    adc_state().check_fclk = r->check_fclk;
    // The rate and check_fclk are already stored by now, so a skipped reconfiguration still
    // updates them and leaves out just the register writes.
    if (r->skipreconfig != 0) return KAVREL_OK;

    WriteSequence w;
    for (int32_t i = 0; i < r->lane_map_count; ++i)
        w((kLaneMapBase + r->lane_map_lane[i]) * kLaneMapStride, r->lane_map_value[i]);
    w(kSyncPolarity, static_cast<uint32_t>(r->invertsyncpolarity))
        (kLaneInversion, lane_inversion_mask(r->enableindividuallaneinversion, r->invertserdesdata));
    if (w.status() != 0) return w.status();
    // Any ipselection other than 1 takes the packed layout.
    if (const int32_t s = r->ipselection == 1 ? write_layout_a(*r) : write_layout_b(*r); s != 0) return s;
    if (!list) return KAVREL_OK;
    std::printf("\n\nconfig_reg_count = %d", static_cast<int>(triples.size()));
    // The host's list goes last, so its values land on top of those written above.
    return print_and_write_register_list(triples);
}

}  // namespace

}  // namespace kavrel::brdctl

using namespace kavrel::brdctl;

extern "C" {

int32_t KAVREL72BrdCtrl_Configure_KAVREL72_ADC_Session(const double* sampling_rate) {
    if (!sampling_rate) return KAVREL_BEYOND_LIMITS;
    return guarded([&] { return configure(context(), *sampling_rate); });
}

}  // extern "C"
