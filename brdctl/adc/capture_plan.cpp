/*
 * Sizes a capture in 16-bit words and splits its readback into chunks, grouped into cycles.
 * check_plan_inputs has to pass first, because plan_capture divides by record fields without
 * testing them again. store_plan then copies the result into the record. plan_capture fills the
 * plan only at its end, so a refused capture changes neither the plan nor the record.
 */
#include "brdctl/adc/capture_plan.h"

#include <algorithm>
#include <numeric>

#include "brdctl/adc/adc_state.h"
#include "brdctl/core/board_profile.h"
#include "brdctl/core/datapath_registers.h"
#include "kavrel/brdctl.h"

namespace kavrel::brdctl {

namespace {

constexpr uint32_t kSizeFieldUnit = 512;
constexpr uint32_t kCyclesOfTen = 100;      // more chunks than this: 10 cycles
constexpr uint32_t kCyclesOfTwenty = 2000;  // this many chunks or more: 20 cycles

// The unit must not be 0. A value already on a multiple stays put: with unit 512, 512 gives 512
// and 513 gives 1024.
uint64_t round_up(uint64_t value, uint64_t unit) { return (value + unit - 1) / unit * unit; }
uint64_t ceil_div(uint64_t a, uint64_t b) { return (a + b - 1) / b; }

uint32_t samples_per_group(const BoardRecord& r) {
    return r.bitpack_data_bits / static_cast<uint32_t>(r.numberofbits);
}

// The largest per-channel capture, in units of 1024 samples.
uint32_t too_large(const BoardRecord& r) {
    const uint64_t slots = static_cast<uint64_t>(std::max(r.channel_pattern_count, 0));
    // Integer divisions from left to right, so K rounds down at every step. With a limit of
    // 1048576 words, 4 slots all active and 4 channels, K is 256. A bit-packed session may have no
    // pattern at all; K is then 0 instead of a division by zero.
    const uint64_t k = slots == 0 ? 0
                                  : ddr_limit_words(board_profile(), r.transceivermode) / slots * active_pattern_slots(r) /
                                        static_cast<uint64_t>(r.numberofchannels) / 1024;
    return KAVREL_TOO_LARGE | static_cast<uint32_t>(k);
}

}  // namespace

uint32_t active_pattern_slots(const BoardRecord& r) {
    // The clamp keeps the count inside the record's array, since this can run on a record that was
    // not checked. The pattern 1,0,2,0 has 2 active slots.
    const int32_t n = std::clamp(r.channel_pattern_count, 0, kPatternSlots);
    const auto active = [](int32_t c) { return c > 0; };
    return static_cast<uint32_t>(std::count_if(r.channel_pattern, r.channel_pattern + n, active));
}

bool window_firmware(uint32_t firmware_information) {
    const uint32_t type = firmware_type(firmware_information);
    return type == 2 || type == 7;
}

int32_t check_plan_inputs(const BoardRecord& r) {
    if (r.numberofchannels < 1 || r.active_channel_count < 0) return KAVREL_BEYOND_LIMITS;
    if (r.channel_pattern_count < 0 || r.channel_pattern_count > kPatternSlots) return KAVREL_BEYOND_LIMITS;
    if (!bit_packed(r)) return r.channel_pattern_count >= 1 ? KAVREL_OK : KAVREL_BEYOND_LIMITS;
    // numberofbits is tested before samples_per_group divides by it, so the order of these
    // conditions matters.
    if (r.numberofbits < 1 || samples_per_group(r) < 1 || r.bitpack_group_bits / 16 < 1) return KAVREL_BEYOND_LIMITS;
    return KAVREL_OK;
}

int32_t plan_capture(const BoardRecord& r, uint32_t sample_count, uint32_t firmware_information, CapturePlan& plan) {
    uint64_t words = sample_count;
    uint64_t block_of = static_cast<uint64_t>(r.channel_pattern_count);
    if (bit_packed(r)) {
        const uint64_t words_per_group = r.bitpack_group_bits / 16;
        // A started group is captured whole: 1000 samples at 4 per group and 3 words per group
        // take 250 groups, 750 words; 1001 samples take 753.
        words = ceil_div(sample_count, samples_per_group(r)) * words_per_group;
        block_of = words_per_group;
    }
    // A multiple of both the block size and the pattern or group length, so the rounded capture
    // ends on a whole row. A pattern of 3 slots gives 98304 words, and 100000 samples then become
    // 196608 words.
    const uint64_t block = std::lcm(uint64_t{kCaptureBlockWords}, std::max<uint64_t>(block_of, 1));
    words = round_up(words, block);
    if (r.active_channel_count != r.numberofchannels)
        words = words * static_cast<uint64_t>(r.active_channel_count) / static_cast<uint64_t>(r.numberofchannels);
    if (words > ddr_limit_words(board_profile(), r.transceivermode)) return static_cast<int32_t>(too_large(r));

    uint64_t size_field = round_up(words, kSizeFieldUnit);
    if (window_firmware(firmware_information)) size_field *= 2;
    // words is never above size_field, so this test also covers the narrowing of the word counts
    // below.
    if (size_field > UINT32_MAX) return static_cast<int32_t>(too_large(r));

    // The largest multiple of the block that fits a chunk, so that chunks start on a pattern or
    // group boundary; a block larger than a chunk gives that up.
    const uint64_t chunk = block <= kMaxChunkWords ? kMaxChunkWords / block * block : kMaxChunkWords;
    // A capture of 0 words still counts as one chunk; with 0 chunks the subtractions below would
    // wrap.
    const uint64_t chunks = words <= chunk ? 1 : ceil_div(words, chunk);
    uint64_t cycles = 1, per_cycle = chunks;
    // The larger threshold is tested first because such counts also pass the smaller one. Rounding
    // up leaves the last cycle short but never empty at these thresholds: 101 chunks make 9 cycles
    // of 11 and a last one of 2.
    if (chunks >= kCyclesOfTwenty) {
        cycles = 20;
        per_cycle = ceil_div(chunks, 20);
    } else if (chunks > kCyclesOfTen) {
        cycles = 10;
        per_cycle = ceil_div(chunks, 10);
    }

    plan.capture_words = static_cast<uint32_t>(words);
    plan.active_entries = bit_packed(r) ? samples_per_group(r) : active_pattern_slots(r);
    plan.chunk_words = static_cast<uint32_t>(chunk);
    plan.cycle_count = static_cast<uint32_t>(cycles);
    plan.chunks_per_cycle = static_cast<uint32_t>(per_cycle);
    plan.chunks_in_last_cycle = static_cast<uint32_t>(chunks - (cycles - 1) * per_cycle);
    plan.last_chunk_words = static_cast<uint32_t>(words - (chunks - 1) * chunk);
    plan.size_field = static_cast<uint32_t>(size_field);
    return KAVREL_OK;
}

void store_plan(BoardRecord& r, const CapturePlan& plan) {
    r.active_entries = plan.active_entries;
    r.chunk_words = plan.chunk_words;
    if (bit_packed(r)) {
        r.bitpack_chunk_words = plan.chunk_words;
        r.bitpack_last_chunk_words = plan.last_chunk_words;
    }
    r.cycle_count = plan.cycle_count;
    r.chunks_per_cycle = plan.chunks_per_cycle;
    r.chunks_in_last_cycle = plan.chunks_in_last_cycle;
    r.last_chunk_words = plan.last_chunk_words;
    // Takes the number of chunks in the last cycle, not the number of cycles.
    r.legacy_cycle_count = static_cast<int32_t>(plan.chunks_in_last_cycle);
    r.capture_words = plan.capture_words;
    r.cycle_index = 0;
}

}  // namespace kavrel::brdctl
