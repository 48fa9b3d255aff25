/*
 * Sizes a pattern, plans its chunks and composes the trigger word in the board record and the DAC
 * state, with no register write. For a configured session, start_playback_plan cuts an oversized
 * pattern to the limit and still opens the upload, returning the error only after the plan is
 * stored.
 */
#include "brdctl/dac/dac_state.h"
#include "brdctl/dac/playback_start_early.h"

#include "brdctl/core/exports.h"
#include "brdctl/dac/pattern_plan.h"
#include "brdctl/core/board_profile.h"

namespace kavrel::brdctl {

namespace {

constexpr uint8_t kTriggerEnabled = 0x80;
constexpr uint8_t kHardwareTrigger = 0x02;
constexpr int32_t kNoTrigger = 0, kModeHardware = 1, kModeSoftware = 2;
constexpr uint32_t kSoftwareModeBit = 1u << 14;
constexpr uint64_t kPlayUnit = 256;

}  // namespace

int32_t trigger_mode_of(uint8_t flags) {
    if (!(flags & kTriggerEnabled)) return kNoTrigger;
    return (flags & kHardwareTrigger) ? kModeHardware : kModeSoftware;
}

// With a trigger value of 1, flags 0x80 give 0x4180; with bit 7 clear the flags stay out and 0x100
// remains. Outside software mode bit 14 is cleared, since a large trigger value could reach it
// through the shift.
uint32_t sysref_trigger_word(const BoardRecord& r) {
    uint32_t word = r.dac_sysrefbasedtrigger << 8;
    if (r.dac_trigger_flags & kTriggerEnabled) word |= r.dac_trigger_flags;
    return trigger_mode_of(r.dac_trigger_flags) == kModeSoftware ? word | kSoftwareModeBit : word & ~kSoftwareModeBit;
}

int32_t start_playback_plan(Context& ctx, uint32_t samples) {
    BoardRecord* r = ctx.current();
    if (!r) return KAVREL_NO_BOARD;
    const bool configured = r->session_mode == kDacSessionMode;
    uint64_t words = 0;
    // Sized without bit packing, whatever the record holds.
    if (pattern_source_words(*r, samples, false, words) != KAVREL_OK)
        return configured ? KAVREL_BEYOND_LIMITS : KAVREL_NO_DAC_SESSION;
    const uint64_t limit = ddr_limit_words(board_profile(), r->dac_transceivermode);
    const bool too_large = words > limit;
    // Rounded down only, with no padding for DDR, so 10000 words become 9984 and the planned and
    // played sizes are the same.
    const auto size = static_cast<uint32_t>((too_large ? limit : words) / kPlayUnit * kPlayUnit);
    const int32_t result = too_large ? static_cast<int32_t>(KAVREL_TOO_LARGE | static_cast<uint32_t>(limit / 1024))
                                     : KAVREL_OK;
    r->dac_pattern_words = size;
    if (!configured) return too_large ? result : KAVREL_NO_DAC_SESSION;

    const ChunkPlan plan = plan_chunks(size, board_profile().upload_chunk_words);
    r->dac_chunk_count = plan.chunk_count;
    r->dac_last_chunk_words = plan.last_chunk_words;
    r->dac_stream_active = 1;
    r->dac_chunk_index = 1;
    // The array upload reads the caller's pattern no further than this.
    dac_state().source_words = too_large ? limit : words;
    dac_state().play_words = size;
    // Without master/slave triggering the raw flags are kept, even when bit 7 is clear.
    r->dac_trigger_word = r->dac_sysrefbasedmasterslavetrigger == 1 ? sysref_trigger_word(*r) : r->dac_trigger_flags;
    r->dac_play_length = r->dac_transceivermode == 0
                             ? size / 16
                             : static_cast<uint32_t>(r->dac_transceiverdatalengthmultiplier) * size / 16;
    return result;
}

}  // namespace kavrel::brdctl

using namespace kavrel::brdctl;

extern "C" int32_t KAVREL72BrdCtrl_Start_DDR_to_DAC(uint32_t samples, int32_t) {
    return guarded([&] { return start_playback_plan(context(), samples); });
}
