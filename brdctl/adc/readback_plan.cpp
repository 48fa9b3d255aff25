#include "brdctl/adc/readback_plan.h"

#include <algorithm>

#include "brdctl/adc/capture_plan.h"

namespace kavrel::brdctl {

namespace {

constexpr double kPreviewSamples = 65536;

uint64_t channels(const BoardRecord& r) { return static_cast<uint64_t>(r.numberofchannels); }
uint64_t round_to_even(uint64_t t) { return t % 2 ? t + 1 : t; }

// The per-channel share of the requested samples, rounded up to even.
uint64_t channel_share(const BoardRecord& r) {
    if (bit_packed(r)) return round_to_even(r.requested_samples / channels(r));
    // Starting from a double keeps the product from wrapping in integer arithmetic. With 3 active
    // entries in a pattern of 4, 1004 samples and 3 channels, the share is 3 * 1004 / 4 / 3 = 251,
    // rounded up to 252.
    const double share = static_cast<double>(r.active_entries) * r.requested_samples / r.channel_pattern_count /
                         static_cast<double>(r.numberofchannels);
    return round_to_even(static_cast<uint64_t>(share));
}

// Plain captures are trimmed only when the plan rounded the request up.
bool plain_trim(const BoardRecord& r) {
    return r.channel_pattern_uneven != 1 && r.requested_samples != r.capture_words;
}

// Samples of channel c (from 1) in the call's chunks, before any trim.
uint64_t untrimmed_count(const BoardRecord& r, std::span<const int32_t> pattern, const ReadbackCall& call, size_t c) {
    uint64_t e = 0;
    if (bit_packed(r)) {
        for (uint32_t j = 0; j < call.chunks; ++j)
            e += uint64_t{call.words(j)} * 16 / r.bitpack_group_bits * r.channel_slot_count[c - 1];
    } else {
        const auto slots = static_cast<uint64_t>(std::count(pattern.begin(), pattern.end(), static_cast<int32_t>(c)));
        for (uint32_t j = 0; j < call.chunks; ++j) e += call.words(j) / pattern.size() * slots;
    }
    return e;
}

bool trims_this_call(const BoardRecord& r, const ReadbackCall& call) {
    return call.last_cycle && call.chunks > 0 && (bit_packed(r) || plain_trim(r));
}

}  // namespace

ReadbackCall readback_call(const BoardRecord& r) {
    ReadbackCall call;
    // The index counts from 0, so a capture of one cycle is already in its last cycle at index 0.
    call.last_cycle = r.cycle_index == r.cycle_count - 1;
    call.chunks = call.last_cycle ? r.chunks_in_last_cycle : r.chunks_per_cycle;
    call.chunk_words = bit_packed(r) ? r.bitpack_chunk_words : r.chunk_words;
    call.last_words = bit_packed(r) ? r.bitpack_last_chunk_words : r.last_chunk_words;
    return call;
}

double decimation_ratio(const BoardRecord& r) {
    double ratio = r.requested_samples / (static_cast<double>(r.numberofchannels) * kPreviewSamples);
    if (!bit_packed(r)) ratio *= static_cast<double>(r.active_entries / static_cast<uint32_t>(r.channel_pattern_count));
    // A ratio below 1 would mean more preview samples than exist, so 1 keeps every sample. A
    // bit-packed capture of 1048576 samples on 4 channels gives 1048576 / (4 * 65536) = 4.
    return ratio < 1 ? 1 : ratio;
}

void expected_channel_counts(const BoardRecord& r, std::span<const int32_t> pattern, const ReadbackCall& call,
                             double ratio, std::span<uint64_t> expected) {
    const size_t n = std::min<size_t>(expected.size(), channels(r));
    for (size_t c = 1; c <= n; ++c) {
        const uint64_t e = trims_this_call(r, call) ? channel_share(r) : untrimmed_count(r, pattern, call, c);
        expected[c - 1] = static_cast<uint64_t>(std::floor(static_cast<double>(e) / ratio));
    }
}

void most_written_counts(const BoardRecord& r, std::span<const int32_t> pattern, const ReadbackCall& call,
                         std::span<uint64_t> most) {
    const size_t n = std::min<size_t>(most.size(), channels(r));
    for (size_t c = 1; c <= n; ++c) {
        const uint64_t e = untrimmed_count(r, pattern, call, c);
        most[c - 1] = trims_this_call(r, call) ? std::min(e, channel_share(r)) : e;
    }
}

uint32_t trimmed_count(const BoardRecord& r, uint32_t n, uint64_t delivered_total) {
    if (r.channel_pattern_uneven == 1) return n;
    const uint64_t q = delivered_total / channels(r);
    const uint64_t t = channel_share(r);
    // The excess q - t comes off the block. With q = 1030, t = 1000 and n = 64, 34 samples remain;
    // an excess of n or more leaves 0, tested first because the unsigned subtraction would wrap.
    if (bit_packed(r)) return q > t ? static_cast<uint32_t>(q - t >= n ? 0 : n - (q - t)) : n;
    if (r.requested_samples == r.capture_words) return n;
    // n - q + t, kept within the block.
    const int64_t trimmed = static_cast<int64_t>(n) - static_cast<int64_t>(q) + static_cast<int64_t>(t);
    return static_cast<uint32_t>(std::clamp<int64_t>(trimmed, 0, n));
}

}  // namespace kavrel::brdctl
