/*
 * Delivers raw rows of 16-bit words to per-channel targets when every row follows the same slot
 * pattern. Preparation checks the pattern and builds a plan holding each channel's slots in output
 * order, plus the word step as two masks or a 65536-entry table. Delivery then hands whole blocks
 * to deliver_slot_blocks, copies the rows that are left channel by channel, and finishes with the
 * part row of a channel whose target ends inside one. The plan keeps a pointer into the caller's
 * table, so that table must outlive the plan and stay unchanged while it is used.
 */
#include "brdctl/adc/slot_delivery.h"

#include <algorithm>
#include <bit>

#include "brdctl/adc/slot_blocks.h"

namespace kavrel::brdctl {

namespace {

// Rows first..end-1 of one channel, `kPlaces` places per row (0: any).
template <uint32_t kPlaces, class Step>
void channel_rows(const uint8_t* raw, uint64_t first, uint64_t end, uint32_t row_bytes, const SlotPlan::Channel& ch,
                  uint16_t* out, Step step) {
    // A nonzero kPlaces makes the count a compile-time constant, so the inner loops have fixed
    // bounds.
    const uint32_t places = kPlaces ? kPlaces : ch.places;
    // Row r of the channel lives at out + r * places, so a call may start at any row without
    // knowing what earlier calls wrote.
    uint16_t* at = out + first * places;
    const uint8_t* row = raw + first * row_bytes;
    uint64_t r = first;
    if constexpr (kPlaces == 1 || kPlaces == 2) {
        // Four rows a step: with one or two stores per row the loop's own
        // work would otherwise be the cost.
        for (; r + 4 <= end; r += 4, row += 4 * size_t{row_bytes}, at += 4 * kPlaces)
            for (uint32_t q = 0; q < 4; ++q)
                for (uint32_t p = 0; p < kPlaces; ++p)
                    at[q * kPlaces + p] = step(slot_word(row + q * size_t{row_bytes}, ch.slot[p]));
    }
    // Takes what the four-row steps leave, at most three rows, or the whole range for other place
    // counts.
    for (; r < end; ++r, row += row_bytes) {
        if constexpr (kPlaces != 0) {
            for (uint32_t p = 0; p < kPlaces; ++p) at[p] = step(slot_word(row, ch.slot[p]));
            at += kPlaces;
        } else {
            for (uint32_t p = 0; p < places; ++p) *at++ = step(slot_word(row, ch.slot[p]));
        }
    }
}

// Turns the run-time place count into a template argument once per call, outside the row loop.
// Counts without their own case, such as 5, go to the general version and give the same output.
template <class Step>
void channel_rows_for(const uint8_t* raw, uint64_t first, uint64_t end, uint32_t row_bytes,
                      const SlotPlan::Channel& ch, uint16_t* out, Step step) {
    switch (ch.places) {
    case 1: return channel_rows<1>(raw, first, end, row_bytes, ch, out, step);
    case 2: return channel_rows<2>(raw, first, end, row_bytes, ch, out, step);
    case 3: return channel_rows<3>(raw, first, end, row_bytes, ch, out, step);
    case 4: return channel_rows<4>(raw, first, end, row_bytes, ch, out, step);
    case 8: return channel_rows<8>(raw, first, end, row_bytes, ch, out, step);
    default: return channel_rows<0>(raw, first, end, row_bytes, ch, out, step);
    }
}

// Channel by channel over blocks of rows small enough to stay in the first
// cache level, so every channel's reads of a block hit it.
template <class Step>
void deliver(const SlotPlan& plan, std::span<const uint8_t> raw, const ChunkTargets& t, Step step) {
    const uint32_t L = plan.row_words;
    const uint32_t row_bytes = 2 * L;
    const uint64_t rows = raw.size() / row_bytes;
    // For example, 32 slots make 64-byte rows and blocks of 128 rows. The lower bound of 1 keeps
    // the loop below advancing for rows longer than 8192 bytes.
    const uint64_t block_rows = std::max<uint64_t>(1, 8192 / row_bytes);
    uint64_t full_rows[kMaxCaptureChannels];
    for (int i = 0; i < plan.channel_count; ++i) {
        const SlotPlan::Channel& ch = plan.channels[i];
        // Limited by both the input and the target: a target of 10 samples at 4 places a row holds
        // 2 full rows, and the 2 samples left over are handled at the end.
        full_rows[i] = std::min<uint64_t>(rows, t.count[ch.index] / ch.places);
    }
    // Whole blocks of rows where the layout goes by blocks, the rest here.
    uint64_t from[kMaxCaptureChannels] = {};
    deliver_slot_blocks(plan, raw, full_rows, t, from);
    // Channels can be at different rows after the block pass, since a trimmed one stops earlier.
    // The loop starts from the one furthest behind, rounded down to a block boundary, and from[i]
    // keeps the others from repeating rows: with first = 160 and blocks of 128, b starts at 128
    // but no channel starts before row 160.
    const uint64_t first = plan.channel_count > 0 ? *std::min_element(from, from + plan.channel_count) : 0;
    for (uint64_t b = first / block_rows * block_rows; b < rows; b += block_rows) {
        const uint64_t block_end = std::min(rows, b + block_rows);
        for (int i = 0; i < plan.channel_count; ++i) {
            const SlotPlan::Channel& ch = plan.channels[i];
            const uint64_t start = std::max(b, from[i]);
            const uint64_t end = std::min(block_end, full_rows[i]);
            if (start < end) channel_rows_for(raw.data(), start, end, row_bytes, ch, t.channel[ch.index], step);
        }
    }
    // A trimmed channel's part row.
    for (int i = 0; i < plan.channel_count; ++i) {
        const SlotPlan::Channel& ch = plan.channels[i];
        // Here the input ran out first, or both ended together, so there is no further whole row
        // to read from.
        if (full_rows[i] >= rows) continue;
        const uint64_t r = full_rows[i];
        // Always less than ch.places, being the remainder of the division that gave full_rows.
        // With 10 samples and 4 places, r is 2 and rest is 2, filling out[8] and out[9].
        const uint32_t rest = static_cast<uint32_t>(t.count[ch.index] - r * ch.places);
        const uint8_t* row = raw.data() + r * row_bytes;
        for (uint32_t p = 0; p < rest; ++p) t.channel[ch.index][r * ch.places + p] = step(slot_word(row, ch.slot[p]));
    }
}

}  // namespace

// Returns false for a layout this path does not take; the plan may then be partly filled and must
// not be used. The table is written only if the step does not fold into two masks.
bool prepare_slot_delivery(const BoardRecord& r, std::span<const int32_t> pattern, const SampleStep& step,
                           std::span<uint16_t, 65536> table, SlotPlan& plan) {
    // The kernels read little-endian words as host integers.
    if constexpr (std::endian::native != std::endian::little) return false;
    if (r.numberofbits > 16 || r.bitpacking == 1 || pattern.empty() || pattern.size() > kMaxRowSlots) return false;
    plan = SlotPlan{};
    plan.row_words = static_cast<uint32_t>(pattern.size());
    for (const int32_t c : pattern) {
        // Value 0 marks a slot that belongs to no channel: it is counted in per_row[0] but not in
        // placed_per_row.
        if (c < 0 || c > kChannelSlots) return false;
        ++plan.per_row[c];
        plan.placed_per_row += c != 0;
    }
    // Each channel's slots fill places 1..count of its row once each.
    bool filled[kChannelSlots + 1][kMaxRowSlots] = {};
    for (size_t k = 0; k < pattern.size(); ++k) {
        const int32_t c = pattern[k];
        if (c == 0) continue;
        const int64_t place = int64_t{r.channel_slot_index[k]} - 1;
        // With the count equal to the slots found, each place in range and none used twice, the
        // places are exactly 1..count. Two slots both claiming place 1 of 2 are refused at the
        // second.
        if (r.channel_slot_count[c - 1] != plan.per_row[c] || place < 0 || place >= plan.per_row[c] ||
            filled[c][place])
            return false;
        filled[c][place] = true;
    }
    // Channels above this limit get no entry in the plan, yet stay in per_row, so
    // slot_layout_counts still counts them.
    const int delivered = std::min(r.numberofchannels, kMaxCaptureChannels);
    for (int c = 1; c <= delivered; ++c) {
        if (plan.per_row[c] == 0) continue;
        SlotPlan::Channel& ch = plan.channels[plan.channel_count++];
        ch.index = c - 1;
        ch.places = plan.per_row[c];
        // Inverts the index: pattern 1, 2, 1, 2 with slot indices 1, 1, 2, 2 gives channel 1 the
        // slots 0 and 2.
        for (size_t k = 0; k < pattern.size(); ++k)
            if (pattern[k] == c) ch.slot[r.channel_slot_index[k] - 1] = static_cast<uint8_t>(k);
    }

    uint32_t and_mask = 0, xor_mask = 0;
    // plan.table stays null on this path, which is how slot_deliver knows to use the masks.
    if (fold_bitwise(step, and_mask, xor_mask)) {
        plan.and_mask = static_cast<uint16_t>(and_mask);
        plan.xor_mask = static_cast<uint16_t>(xor_mask);
        plan.folded = true;
        plan.word_step.and_mask = plan.and_mask;
        plan.word_step.xor_mask = plan.xor_mask;
        return true;
    }
    // Delivered samples are the low 16 bits of the step of a 16-bit word.
    for (uint32_t v = 0; v < table.size(); ++v) table[v] = static_cast<uint16_t>(step(v));
    plan.table = table.data();
    // The table serves the portable loops; when this fold also succeeds, the AVX2 blocks use
    // word_step instead, so both must describe the same step.
    plan.folded = fold_word_step(step, plan.word_step);
    return true;
}

// Counts whole rows only; words past the last one move just the phase. With L = 8, phase 3 and 20
// words, rows is 2 and the phase becomes (3 + 4) % 8 = 7. The plan must come from a successful
// preparation, which rules out L = 0.
uint32_t slot_layout_counts(const SlotPlan& plan, BoardRecord& r, size_t words, int32_t& pattern_phase) {
    const uint64_t L = plan.row_words;
    const uint64_t rows = words / L;
    pattern_phase = static_cast<int32_t>((static_cast<uint64_t>(pattern_phase) + words % L) % L);
    for (int c = 1; c <= kChannelSlots; ++c) r.chunk_channel_samples[c - 1] = static_cast<uint32_t>(rows * plan.per_row[c]);
    return static_cast<uint32_t>(rows * plan.placed_per_row);
}

void slot_deliver(const SlotPlan& plan, std::span<const uint8_t> raw, const ChunkTargets& targets) {
    if (plan.table)
        deliver(plan, raw, targets, TableWordStep{plan.table});
    else
        deliver(plan, raw, targets, BitwiseWordStep{plan.and_mask, plan.xor_mask});
}

}  // namespace kavrel::brdctl
