// The bookkeeping of one readback call: which chunks it reads, the
// decimation ratio, each channel's expected count, the trim of the capture's
// last chunk, and which samples the decimation keeps.
#pragma once

#include <cmath>
#include <cstdint>
#include <span>

#include "brdctl/core/board_record.h"

namespace kavrel::brdctl {

struct ReadbackCall {
    uint32_t chunks = 0;        // chunks this call reads
    bool last_cycle = false;    // this call reads the capture's last chunk
    uint32_t chunk_words = 0;   // words of every chunk but the capture's last
    uint32_t last_words = 0;    // words of the capture's last chunk

    bool is_last_chunk(uint32_t j) const { return last_cycle && j + 1 == chunks; }
    uint32_t words(uint32_t j) const { return is_last_chunk(j) ? last_words : chunk_words; }
};

ReadbackCall readback_call(const BoardRecord& record);

// Every r-th sample per channel goes to the preview (and counts as kept).
double decimation_ratio(const BoardRecord& record);

// Per channel (index channel - 1), the samples this call is expected to keep.
void expected_channel_counts(const BoardRecord& record, std::span<const int32_t> readback_pattern,
                             const ReadbackCall& call, double ratio, std::span<uint64_t> expected);

// Per channel, the most samples this call writes: its chunks' blocks, and on
// a trimmed last cycle no more than the channel's share. (The expected
// count of that cycle is the whole share, whatever earlier cycles wrote.)
void most_written_counts(const BoardRecord& record, std::span<const int32_t> readback_pattern,
                         const ReadbackCall& call, std::span<uint64_t> most);

// The samples of channel block length n that the capture's last chunk
// delivers, once its unpacked values are counted in delivered_total: the
// channel's share of the requested samples. Always within 0..n.
uint32_t trimmed_count(const BoardRecord& record, uint32_t n, uint64_t delivered_total);

// Calls keep(i) for each i in 0..n-1 whose position x + i the decimation
// keeps (the integer part of (x + i) mod ratio is 0), at most `room` times;
// returns how many. The rule in floating point, as it is stated: the
// reference the readback's integer walk (decimation_walk.h) is checked
// against.
template <class Keep>
uint64_t for_each_kept(uint64_t x, uint64_t n, double ratio, uint64_t room, Keep&& keep) {
    uint64_t kept = 0;
    const double whole = std::floor(ratio);
    if (whole == ratio && whole < 0x1p63) {
        const auto step = static_cast<uint64_t>(whole);
        for (uint64_t i = (step - x % step) % step; i < n && kept < room; i += step, ++kept) keep(i);
        return kept;
    }
    for (uint64_t i = 0; i < n && kept < room; ++i)
        if (std::fmod(static_cast<double>(x + i), ratio) < 1.0) {
            keep(i);
            ++kept;
        }
    return kept;
}

}  // namespace kavrel::brdctl
