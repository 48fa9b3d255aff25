// The capture start of the earlier board: it sizes the capture and plans
// its readback (one chunk per cycle, chunks small enough for the staging
// areas), composes the capture control and trigger words, and prints the
// capture-control values it has no register path for; and the status poll,
// which reads nothing from the board: the answer is the caller's own value,
// with the trigger flag 0x80 turned into 8.
#include <algorithm>
#include <cstdio>

#include "brdctl/adc/capture_plan.h"
#include "brdctl/core/datapath_registers.h"
#include "brdctl/adc/trigger.h"
#include "brdctl/core/context.h"
#include "brdctl/core/exports.h"
#include "brdctl/core/process_clock.h"
#include "brdctl/core/board_profile.h"

namespace kavrel::brdctl {

namespace {

constexpr uint32_t kChunkBudgetWords = 32000;
constexpr uint32_t kBitpackChunkBudgetBits = 512000;
constexpr uint32_t kControlUnit = 256;
constexpr uint32_t kMasterSlaveOption = 0x20;  // bit 5 of sysrefbasedtrigger
constexpr uint32_t kSoftwareTriggerBit = 0x2;  // bit 1 of sysrefbasedtrigger
constexpr uint32_t kMasterSlaveTriggerBits = 0x88;

uint64_t ceil_div(uint64_t a, uint64_t b) { return (a + b - 1) / b; }

struct EarlyPlan {
    uint64_t chunk;  // what one chunk holds: words, or samples when bit-packed
    uint32_t chunk_words;
    uint32_t active_entries;
};

EarlyPlan plan_chunk(const BoardRecord& r) {
    if (bit_packed(r)) {
        const uint32_t per_group = r.bitpack_data_bits / static_cast<uint32_t>(r.numberofbits);
        const uint32_t groups = kBitpackChunkBudgetBits / r.bitpack_group_bits;
        return {uint64_t{groups} * per_group, r.bitpack_group_bits / 16 * groups, per_group};
    }
    const auto slots = static_cast<uint32_t>(r.channel_pattern_count);
    const uint32_t rows = kChunkBudgetWords / (2 * slots);
    return {uint64_t{2} * rows * slots, 2 * rows * slots, active_pattern_slots(r)};
}

void store_plan(BoardRecord& r, uint64_t words, const EarlyPlan& plan) {
    const uint64_t chunks = words <= plan.chunk ? 1 : ceil_div(words, plan.chunk);
    const uint64_t last = words - (chunks - 1) * plan.chunk;
    r.capture_words = static_cast<uint32_t>(words);
    r.active_entries = plan.active_entries;
    r.chunk_words = plan.chunk_words;
    r.last_chunk_words = static_cast<uint32_t>(last);
    if (bit_packed(r)) {
        r.last_chunk_words = static_cast<uint32_t>(ceil_div(last, plan.active_entries) * (r.bitpack_group_bits / 16));
        r.bitpack_chunk_words = r.chunk_words;
        r.bitpack_last_chunk_words = r.last_chunk_words;
    }
    // One chunk per readback call.
    r.cycle_count = static_cast<uint32_t>(chunks);
    r.chunks_per_cycle = 1;
    r.chunks_in_last_cycle = 1;
    r.cycle_index = 0;
    std::fill(std::begin(r.chunk_channel_samples), std::end(r.chunk_channel_samples), 0u);
}

// The capture-control value: the capture in whole 256-word units (it never
// passes 2^29 words here, so rounding up always fits), in the transceiver
// mode's length units, with the transceiver bit.
uint32_t capture_control(const BoardRecord& r, uint64_t words) {
    auto v = static_cast<uint32_t>(ceil_div(words, kControlUnit) * kControlUnit);
    if (r.transceivermode != 0) v *= static_cast<uint32_t>(r.transceiverdatalengthmultiplier);
    v = v / 16 * 16;
    return r.transceivermode > 0 ? v | kCaptureTransceiver : v & ~kCaptureTransceiver;
}

void compose_trigger(BoardRecord& r, int32_t mode, uint8_t flags) {
    r.trigger_mode = mode;
    uint32_t word = static_cast<uint32_t>(r.iscapturetriggersma) << 8;
    if (mode != kTriggerImmediate) word += flags;
    if (r.sysrefbasedmasterslavetrigger == 1 && (r.sysrefbasedtrigger & kMasterSlaveOption)) {
        if (mode == kTriggerSoftware) r.sysrefbasedtrigger |= kSoftwareTriggerBit;
        else r.sysrefbasedtrigger &= ~kSoftwareTriggerBit;
        word |= r.sysrefbasedtrigger << 8 | kMasterSlaveTriggerBits;
    }
    r.trigger_control_word = word;
}

int32_t start_capture(Context& ctx, uint32_t samples, int32_t mode, uint8_t flags) {
    BoardRecord* r = ctx.current();
    if (!r) return KAVREL_NO_BOARD;
    if (const int32_t s = check_plan_inputs(*r); s != KAVREL_OK) return s;
    const EarlyPlan plan = plan_chunk(*r);
    // Packing groups too long for one chunk cannot be read back.
    if (plan.chunk == 0) return KAVREL_BEYOND_LIMITS;

    r->requested_samples = samples;
    const uint64_t slots = static_cast<uint64_t>(r->channel_pattern_count);
    uint64_t words = slots == 0 ? samples : ceil_div(samples, slots) * slots;
    if (r->active_channel_count != r->numberofchannels)
        words = words * static_cast<uint64_t>(r->active_channel_count) / static_cast<uint64_t>(r->numberofchannels);
    const uint64_t limit = ddr_limit_words(board_profile(), r->transceivermode);
    if (words > limit) {
        const uint64_t k = slots == 0 ? 0
                                      : limit / slots * active_pattern_slots(*r) /
                                            static_cast<uint64_t>(r->numberofchannels) / 1024;
        return static_cast<int32_t>(KAVREL_TOO_LARGE | static_cast<uint32_t>(k));
    }

    store_plan(*r, words, plan);
    const uint32_t control = capture_control(*r, words);
    std::printf("\nconfigreg_val = 0x%X", control);
    std::printf("\nRX_CAPTURE_REG 0x%X : 0x%X : 4", kCaptureControl, control);
    const uint32_t started = mode == kTriggerImmediate ? control | kCaptureStart : control;
    std::printf("\nRX_CAPTURE_REG 0x%X : 0x%X : 4", kCaptureControl, started);
    compose_trigger(*r, mode, flags);
    r->capture_start_clock = static_cast<uint32_t>(process_clock_ms());
    return KAVREL_OK;
}

}  // namespace

}  // namespace kavrel::brdctl

using namespace kavrel::brdctl;

extern "C" int32_t KAVREL72BrdCtrl_Start_ADC_to_DDR(uint32_t sample_count, const void*, int32_t trigger_mode,
                                                    uint8_t adc_trigger_flags) {
    return guarded([&] { return start_capture(context(), sample_count, trigger_mode, adc_trigger_flags); });
}

extern "C" int32_t KAVREL72BrdCtrl_Check_ADC_Busy(int32_t* busy_state) {
    constexpr int32_t kTriggeredAnswer = 8;
    if (!busy_state) return KAVREL_BEYOND_LIMITS;
    if (!kavrel::brdctl::context().current()) return KAVREL_NO_BOARD;
    const int32_t low = *busy_state & 0xFF;
    *busy_state = low == static_cast<int32_t>(kavrel::brdctl::kTriggered) ? kTriggeredAnswer : low;
    return KAVREL_OK;
}
