/*
 * Moves raw chunks straight into the channel targets when the interleave is regular enough.
 * prepare_fast_delivery decides this once and builds the plan; fast_layout_counts then gives the
 * samples a chunk holds per channel, and fast_deliver writes them. A plan describes one row, or
 * one packing group, as equal runs of a single channel. The sample step is carried out either as
 * AND and XOR masks during the copy or through a table afterwards.
 */
#include "brdctl/adc/delivery.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "brdctl/adc/capture_plan.h"

namespace kavrel::brdctl {

void deliver_unpacked(const BoardRecord& record, const uint32_t* unpacked, const ChunkTargets& targets, bool wide) {
    const int channels = std::min(record.numberofchannels, kMaxCaptureChannels);
    const uint32_t* block = unpacked;
    for (int c = 0; c < channels; ++c) {
        split_values(block, targets.count[c], targets.channel[c], wide);
        block += record.chunk_channel_samples[c];
    }
}

namespace {

// One row (or packing group) as a sequence of (channel, sample number).
struct Slot {
    int32_t channel;
    int64_t sample;
};

// Splits the row into runs of `run` slots: every run one channel (or all
// channel 0), the run's sample numbers 1..run in order, and no channel in two
// runs. The per-channel count must be the run length, as the blocks assume.
bool split_runs(const std::vector<Slot>& row, uint32_t run, const uint32_t* slot_count, int channels, FastPlan& plan) {
    // More runs than the plan's arrays hold cannot be described.
    if (row.size() % run != 0 || row.size() / run > kMaxRuns) return false;
    bool seen[kChannelSlots + 1] = {};
    for (size_t j = 0; j * run < row.size(); ++j) {
        const int32_t c = row[j * run].channel;
        for (uint32_t t = 0; t < run; ++t) {
            const Slot& s = row[j * run + t];
            if (s.channel != c || (c != 0 && s.sample != t + 1)) return false;
        }
        // Channel 0 may fill several runs, as its samples are dropped. Any other channel must have
        // all its slots in this one run. Channel numbers have to lie within 0..kChannelSlots,
        // since they index seen.
        if (c != 0 && (seen[c] || slot_count[c - 1] != run)) return false;
        if (c != 0) seen[c] = true;
        // -1 marks a run that is skipped: channel 0, or a channel beyond those of the session.
        plan.run_channel[j] = c >= 1 && c <= channels ? c - 1 : -1;
    }
    plan.rows = {static_cast<uint32_t>(row.size()), run, static_cast<uint32_t>(row.size() / run)};
    return true;
}

// Tries the longest run first, which gives the fewest runs. The pattern 1,1,2,2 with samples
// 1,2,1,2 fails at 4 (two channels) and 3 (no divisor) and is taken at 2. The pattern 1,2,1,2
// fails at every length, because each channel's slots are apart.
bool split_into_runs(const std::vector<Slot>& row, const uint32_t* slot_count, int channels, FastPlan& plan) {
    for (uint32_t run = static_cast<uint32_t>(row.size()); run >= 1; --run)
        if (split_runs(row, run, slot_count, channels, plan)) return true;
    return false;
}

bool plain_layout(const BoardRecord& r, std::span<const int32_t> pattern, FastPlan& plan) {
    std::vector<Slot> row;
    for (size_t k = 0; k < pattern.size(); ++k) row.push_back({pattern[k], r.channel_slot_index[k]});
    if (!split_into_runs(row, r.channel_slot_count, r.numberofchannels, plan)) return false;
    for (int32_t c : pattern) {
        ++plan.per_row[c];
        // Slots of channel 0 take room in the row but are not counted as placed.
        if (c != 0) ++plan.placed_per_row;
    }
    return true;
}

// Equal data fields only, of channels 1..numberofchannels.
bool packed_layout(const BoardRecord& r, FastPlan& plan) {
    if (r.bitpack_entry_count < 1) return false;
    const uint32_t msb = r.bitpack_msb[0], lsb = r.bitpack_lsb[0];
    std::vector<Slot> row;
    for (int e = 0; e < r.bitpack_entry_count; ++e) {
        const uint32_t c = r.bitpack_channel[e];
        if (c == 0 || c > static_cast<uint32_t>(r.numberofchannels)) return false;
        // The kernels take a single width and position for all fields, so one differing entry
        // rules the layout out.
        if (r.bitpack_msb[e] != msb || r.bitpack_lsb[e] != lsb) return false;
        row.push_back({static_cast<int32_t>(c), r.bitpack_sample[e]});
    }
    if (!split_into_runs(row, r.channel_slot_count, r.numberofchannels, plan)) return false;
    for (const Slot& s : row) ++plan.per_row[s.channel];
    plan.placed_per_row = static_cast<uint32_t>(row.size());
    plan.bitpacked = true;
    // Both ends are included: msb 13 and lsb 2 make 12 bits.
    plan.fields.width = msb - lsb + 1;
    plan.fields.lsb = lsb;
    plan.group_bits = r.bitpack_group_bits;
    return true;
}

void apply_table(const uint16_t* table, uint16_t* out, uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) out[i] = table[out[i]];
}

RowTargets row_targets(const FastPlan& plan, const ChunkTargets& targets, uint64_t first_row) {
    RowTargets rt;
    // Packed fields get their masks while they are unpacked. Neutral values here keep the XOR from
    // being applied a second time, which would undo it.
    rt.and_mask = plan.bitpacked ? 0xFFFF : plan.and_mask;
    rt.xor_mask = plan.bitpacked ? 0 : plan.xor_mask;
    // Each row gives a channel run_words samples. With 4 per run, row 10 starts at sample 40, and
    // a target of 50 samples has 10 left. Targets already full keep a null output.
    const uint64_t skip = first_row * plan.rows.run_words;
    for (uint32_t j = 0; j < plan.rows.runs; ++j) {
        const int32_t c = plan.run_channel[j];
        if (c < 0 || targets.count[c] <= skip) continue;
        rt.out[j] = targets.channel[c] + skip;
        rt.limit[j] = targets.count[c] - skip;
    }
    return rt;
}

void deliver_packed(const FastPlan& plan, std::span<const uint8_t> raw, const ChunkTargets& targets) {
    const uint64_t per_group = plan.rows.row_words;
    // Whole groups only: 1024 bytes are 8192 bits, which at 48 bits per group make 170 groups, and
    // the last 32 bits are left out.
    const uint64_t groups = raw.size() / 2 * 16 / plan.group_bits;
    FieldRuns runs{plan.rows, plan.fields, plan.group_bits};
    runs.stream.and_mask = plan.and_mask;
    runs.stream.xor_mask = plan.xor_mask;
    // Straight into the channels where the vector kernel applies, then the
    // rest unpacked block by block and de-interleaved.
    const uint64_t first = unpack_field_runs(raw, groups, runs, row_targets(plan, targets, 0), plan.vector) /
                           plan.rows.run_words;
    constexpr uint64_t kScratchFields = 4096;
    alignas(64) uint16_t scratch[kScratchFields];
    // 12 fields per group give 341 groups per block, 4092 of the 4096 scratch entries.
    const uint64_t groups_per_block = std::max<uint64_t>(1, kScratchFields / per_group);
    for (uint64_t g = first; g < groups; g += groups_per_block) {
        const RowTargets rt = row_targets(plan, targets, g);
        // Targets only fill up as g grows, so once none is open no later block can add anything.
        if (std::none_of(std::begin(rt.out), std::begin(rt.out) + plan.rows.runs, [](uint16_t* p) { return p; })) break;
        const uint64_t n = std::min(groups_per_block, groups - g);
        unpack_fields(raw, g * per_group, runs.stream, std::span(scratch, n * per_group), plan.vector);
        // The scratch values are host integers read back as little-endian bytes, which holds
        // because prepare_fast_delivery refuses other hosts.
        transpose_rows(reinterpret_cast<const uint8_t*>(scratch), n, plan.rows, rt, plan.vector);
    }
}

}  // namespace

bool prepare_fast_delivery(const BoardRecord& r, std::span<const int32_t> pattern, const SampleStep& step,
                           std::span<uint16_t, kStepTableSize> table, FastPlan& plan) {
    // The kernels read little-endian words as host integers.
    if constexpr (std::endian::native != std::endian::little) return false;
    // Targets take one 16-bit entry per sample here, so wider samples have no fast plan.
    if (r.numberofbits > 16) return false;
    // From here on a false return can leave the plan partly filled; it must not be used then.
    plan = FastPlan{};
    if (bit_packed(r) ? !packed_layout(r, plan) : pattern.empty() || !plain_layout(r, pattern, plan)) return false;

    uint32_t and_mask = 0, xor_mask = 0;
    if (fold_bitwise(step, and_mask, xor_mask)) {
        plan.and_mask = static_cast<uint16_t>(and_mask);
        plan.xor_mask = static_cast<uint16_t>(xor_mask);
        return true;
    }
    // As a table the step sees the value's low 16 bits only: fields must not
    // reach above bit 15.
    if (plan.bitpacked && plan.fields.width + plan.fields.lsb > 16) return false;
    for (uint32_t v = 0; v < kStepTableSize; ++v) table[v] = static_cast<uint16_t>(step(v));
    // The plan points into the caller's table, which must stay alive and unchanged as long as the
    // plan is used.
    plan.table = table.data();
    return true;
}

uint32_t fast_layout_counts(const FastPlan& plan, BoardRecord& r, size_t words, int32_t& pattern_phase) {
    const uint64_t rows = plan.bitpacked ? uint64_t{words} * 16 / plan.group_bits : words / plan.rows.row_words;
    // Words beyond the last whole row move the phase on: rows of 6 words leave 2 of 32768, so
    // phase 0 becomes 2. fast_deliver reads each chunk from the first slot of a row and does not
    // use the phase, so it relies on chunks that start on a row boundary.
    if (!plan.bitpacked)
        pattern_phase = static_cast<int32_t>((static_cast<uint64_t>(pattern_phase) + words % plan.rows.row_words) %
                                             plan.rows.row_words);
    // Every channel entry is rewritten, so absent channels become 0 and nothing stays from an
    // earlier chunk. 100 rows of the pattern 1,1,0,0 give channel 1 200 samples, and 200 is also
    // the total returned.
    for (int c = 1; c <= kChannelSlots; ++c)
        r.chunk_channel_samples[c - 1] = static_cast<uint32_t>(rows * plan.per_row[c]);
    return static_cast<uint32_t>(rows * plan.placed_per_row);
}

void fast_deliver(const FastPlan& plan, std::span<const uint8_t> raw, const ChunkTargets& targets) {
    if (plan.bitpacked)
        deliver_packed(plan, raw, targets);
    else
        transpose_rows(raw.data(), raw.size() / 2 / plan.rows.row_words, plan.rows, row_targets(plan, targets, 0),
                       plan.vector);
    // Without a table the masks have already done the step during the copy.
    if (!plan.table) return;
    // Works in place on count entries per target, so the counts must not exceed what this chunk
    // delivered. A channel has a single run, which keeps the table from being applied to it twice.
    for (uint32_t j = 0; j < plan.rows.runs; ++j)
        if (plan.run_channel[j] >= 0)
            apply_table(plan.table, targets.channel[plan.run_channel[j]], targets.count[plan.run_channel[j]]);
}

}  // namespace kavrel::brdctl
