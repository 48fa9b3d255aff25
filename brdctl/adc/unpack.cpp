/*
 * Sorts raw 16-bit words, or bit fields packed across them, into one block of 32-bit values per
 * channel. Both paths share three stages: open_blocks sizes and clears the blocks and records
 * their lengths in the board record, a loop places the values, and apply_step runs over the
 * finished blocks. Only whole rows or whole packing groups are unpacked; the rest of the chunk is
 * left out. The bit-packed functions divide by the group length and shift by the entries' bounds
 * unchecked, so bitpack_layout_valid must have accepted the record first.
 */
#include "brdctl/adc/unpack.h"

#include <algorithm>

namespace kavrel::brdctl {

namespace {

// Sizes the blocks (channel c's holds units * per_unit(c) values for c up to
// last, the others none), zero-fills them and returns where each starts
// (start[0] is their total).
template <class PerUnit>
std::span<uint32_t> open_blocks(BoardRecord& record, uint64_t units, int last, PerUnit&& per_unit,
                                std::span<uint32_t> out, uint64_t (&start)[kChannelSlots + 1]) {
    std::fill(std::begin(record.chunk_channel_samples), std::end(record.chunk_channel_samples), 0u);
    for (int c = 1; c <= last; ++c) record.chunk_channel_samples[c - 1] = static_cast<uint32_t>(units * per_unit(c));
    uint64_t at = 0;
    for (int c = 1; c <= kChannelSlots; ++c) {
        // Lengths of 4, 0 and 2 give starts of 0, 4 and 4; channel 0 has no block, which leaves
        // start[0] free for the total, here 6.
        start[c] = at;
        at += record.chunk_channel_samples[c - 1];
    }
    start[0] = at;
    const auto blocks = out.first(static_cast<size_t>(at));
    std::fill(blocks.begin(), blocks.end(), 0u);
    return blocks;
}

void apply_step(std::span<uint32_t> values, const SampleStep& step) {
    // Without reversal or operations the step would change nothing, so the pass over the values is
    // saved.
    if (!step.reverse && step.post.count <= 0) return;
    for (uint32_t& v : values) v = step(v);
}

bool is_data(const BoardRecord& record, int e) { return record.bitpack_channel[e] != 0; }

}  // namespace

SampleStep session_step(const BoardRecord& record, const PostProcessing& post) {
    return {record.lsb_msbfirst == 1, record.numberofbits, post};
}

uint32_t deinterleave_chunk(BoardRecord& record, std::span<const uint8_t> raw, std::span<const int32_t> pattern,
                            const SampleStep& step, int32_t& pattern_phase, std::span<uint32_t> out) {
    const uint64_t m = raw.size() / 2;
    const uint64_t L = pattern.size();
    const uint64_t rows = m / L;
    // Advances the phase by the words beyond the last whole row: 10 words with L = 4 take phase 3
    // to (3 + 2) % 4 = 1. Placement below does not use it and starts at slot 0.
    pattern_phase = static_cast<int32_t>((static_cast<uint64_t>(pattern_phase) + m % L) % L);

    uint32_t slots_of[kChannelSlots + 1] = {};
    int32_t max_channel = 0;
    for (int32_t c : pattern) {
        ++slots_of[c];
        max_channel = std::max(max_channel, c);
    }
    uint64_t start[kChannelSlots + 1];
    const auto blocks = open_blocks(record, rows, max_channel, [&](int c) { return slots_of[c]; }, out, start);

    uint32_t placed = 0;
    for (uint64_t r = 0; r < rows; ++r) {
        for (uint64_t k = 0; k < L; ++k) {
            const int32_t c = pattern[k];
            if (c == 0) continue;
            // With 2 slots per row, slot index 1 in row 3 lands at 3 * 2 + 1 - 1 = 6. The offset
            // comes from the record's slot counts but the block length from the pattern, so the
            // range check keeps a value inside its block when the two disagree.
            const int64_t rel = static_cast<int64_t>(r * record.channel_slot_count[c - 1]) +
                                record.channel_slot_index[k] - 1;
            if (rel < 0 || static_cast<uint64_t>(rel) >= record.chunk_channel_samples[c - 1]) continue;
            out[start[c] + static_cast<uint64_t>(rel)] = chunk_word(raw, r * L + k);
            ++placed;
        }
    }
    apply_step(blocks, step);
    return placed;
}

uint32_t extract_field(std::span<const uint8_t> raw, uint64_t p, uint32_t width) {
    uint32_t value = 0;
    for (uint32_t i = 0; i < width; ++i) {
        // A field may cross words: p = 14 with width 4 takes bits 1 and 0 of word 0, then bits 15
        // and 14 of word 1.
        const uint64_t bit = p + i;
        const uint32_t word = chunk_word(raw, bit / 16);
        value = value << 1 | ((word >> (15 - bit % 16)) & 1u);
    }
    return value;
}

bool bitpack_layout_valid(const BoardRecord& record) {
    if (record.bitpack_entry_count < 0 || record.bitpack_entry_count > kBitpackEntries) return false;
    uint64_t group = 0;
    for (int e = 0; e < record.bitpack_entry_count; ++e) {
        const uint32_t msb = record.bitpack_msb[e], lsb = record.bitpack_lsb[e];
        if (msb < lsb) return false;
        // The limit keeps a field's width within 32 and its shift by lsb below 32; fillers only
        // move the position, so they are exempt.
        if (is_data(record, e) && msb > 31) return false;
        // A filler counts one bit less than a data field with the same bounds: 7 to 4 is 4 bits of
        // data but 3 of filler. unpack_bitpacked_chunk advances by the same rule, and the two must
        // stay alike.
        group += is_data(record, e) ? msb - lsb + 1 : msb - lsb;
    }
    // The group length the capture plan sized the chunks with.
    return group >= 1 && group == record.bitpack_group_bits;
}

uint64_t bitpacked_values(const BoardRecord& record, uint64_t words) {
    // Rounds down to whole groups: 30 words are 480 bits, which hold 7 groups of 64.
    const uint64_t groups = words * 16 / record.bitpack_group_bits;
    uint64_t per_group = 0;
    const int channels = std::clamp(record.numberofchannels, 0, kChannelSlots);
    for (int c = 1; c <= channels; ++c) per_group += record.channel_slot_count[c - 1];
    return groups * per_group;
}

uint32_t unpack_bitpacked_chunk(BoardRecord& record, std::span<const uint8_t> raw, const SampleStep& step,
                                std::span<uint32_t> out) {
    const uint64_t m = raw.size() / 2;
    const uint64_t groups = m * 16 / record.bitpack_group_bits;
    const int channels = std::clamp(record.numberofchannels, 0, kChannelSlots);

    uint64_t start[kChannelSlots + 1];
    const auto blocks = open_blocks(record, groups, channels, [&](int c) { return record.channel_slot_count[c - 1]; },
                                    out, start);

    uint64_t p = 0;
    for (uint64_t g = 0; g < groups; ++g) {
        for (int e = 0; e < record.bitpack_entry_count; ++e) {
            const uint32_t msb = record.bitpack_msb[e], lsb = record.bitpack_lsb[e];
            const uint32_t c = record.bitpack_channel[e];
            if (c == 0) {
                p += msb - lsb;
                continue;
            }
            const uint32_t width = msb - lsb + 1;
            const uint32_t sample = record.bitpack_sample[e];
            if (c <= static_cast<uint32_t>(channels) && sample >= 1 && sample <= record.channel_slot_count[c - 1]) {
                const uint64_t at = start[c] + g * record.channel_slot_count[c - 1] + sample - 1;
                // OR lets several entries build one sample: 0xAB at lsb 8 and 0xCD at lsb 0 give
                // 0xABCD. This relies on the blocks starting at zero.
                out[at] |= extract_field(raw, p, width) << lsb;
            }
            // A skipped field still occupies its bits in the stream, so the position moves on in
            // either case.
            p += width;
        }
    }
    apply_step(blocks, step);
    return static_cast<uint32_t>(start[0]);
}

}  // namespace kavrel::brdctl
