#include "brdctl/adc/readback.h"

#include <algorithm>
#include <cstdio>

#include "brdctl/adc/adc_state.h"
#include "brdctl/adc/capture_files.h"
#include "brdctl/adc/capture_plan.h"
#include "brdctl/adc/decimation_walk.h"
#include "brdctl/adc/delivery.h"
#include "brdctl/adc/readback_plan.h"
#include "brdctl/adc/slot_delivery.h"
#include "brdctl/core/vector_kernels.h"
#include "brdctl/adc/unpack.h"
#include "brdctl/core/process_clock.h"
#include "kavrel/brdctl.h"

namespace kavrel::brdctl {

namespace {

// As the capture start plans: chunks of at most 262144 words, at most 2^31
// words in chunks of at least 32768.
bool plan_fits(const BoardRecord& r) {
    constexpr uint32_t kMaxChunks = 65536;
    // The bit-packed chunk sizes count only in a bit-packed session; otherwise they enter as 0 and
    // cannot decide the maximum.
    const uint32_t largest = std::max({r.chunk_words, r.last_chunk_words, bit_packed(r) ? r.bitpack_chunk_words : 0u,
                                       bit_packed(r) ? r.bitpack_last_chunk_words : 0u});
    if (r.cycle_count < 1 || largest > kMaxChunkWords) return false;
    if (r.chunks_per_cycle > kMaxChunks || r.chunks_in_last_cycle > kMaxChunks) return false;
    // The word limit alone does not bound the values of packed fields: 262144 words of 16 bits
    // hold up to 349525 fields of 12 bits.
    return !bit_packed(r) || bitpacked_values(r, largest) <= kUnpackedCapacity;
}

// Memory delivery: every channel's samples of this call fit its
// channel_stride entries.
bool buffer_holds_call(const BoardRecord& r, const ReadbackRequest& q) {
    uint64_t most[kMaxCaptureChannels] = {};
    const auto channels = static_cast<size_t>(r.numberofchannels);
    most_written_counts(r, q.pattern, readback_call(r), std::span(most).first(channels));
    const uint64_t entries = wide_samples(r) ? 2 : 1;
    return std::all_of(most, most + channels,
                       [&](uint64_t n) { return n * entries <= static_cast<uint64_t>(q.channel_stride); });
}

// Tries only the last channel, whose index has at least as many digits as that of any other
// channel.
bool names_fit(const char* path, int channels) {
    std::string name;
    return channel_file_name(path, channels - 1, name);
}

// The state of one call: per-channel written entries, positions and kept
// counts, the expected counts and the preview blocks.
struct CallState {
    // Counts 16-bit entries, whereas position counts samples: 10 wide samples add 20 here and 10
    // there.
    uint64_t written[kMaxCaptureChannels] = {};
    uint64_t position[kMaxCaptureChannels] = {};
    uint64_t kept[kMaxCaptureChannels] = {};
    uint64_t expected[kMaxCaptureChannels] = {};
    // Running sum of expected, so the channels' preview blocks lie back to back.
    uint64_t preview_start[kMaxCaptureChannels] = {};
};

class Readback {
public:
    Readback(Context& ctx, BoardRecord& r, const ReadbackRequest& q, const ReadbackOutputs& o)
        : ctx_(ctx), r_(r), q_(q), o_(o), wide_(wide_samples(r)), channels_(r.numberofchannels),
          step_(session_step(r, q.post)) {}

    // Opens the files before touching the source, so a path that cannot be opened leaves no
    // readout started. The cycle index moves only after the last step that can fail.
    int32_t run(ChunkSource& source) {
        if (q_.capture_path) {
            if (files_.open(q_.capture_path, channels_, r_.cycle_index == 0) != 0) return open_failure();
        }
        const uint64_t t0 = process_clock_ms();
        // The record keeps the low 32 bits, which wrap after about 49.7 days of milliseconds;
        // begin_readout gets the full value.
        r_.capture_start_clock = static_cast<uint32_t>(t0);
        if (r_.cycle_index == 0) {
            if (const int32_t s = source.begin_readout(r_, t0, q_.timeout_ms); s != 0) return failure(s);
        }

        const ReadbackCall call = readback_call(r_);
        if (const int32_t s = source.begin_cycle(call.last_cycle); s != 0) return failure(s);
        const double ratio = decimation_ratio(r_);
        walk_ = DecimationWalk(ratio);
        // Uses the real ratio, unlike the buffer check, because these counts size and cap the
        // preview blocks.
        expected_channel_counts(r_, q_.pattern, call, ratio, std::span(state_.expected).first(channels_));
        // Expected counts of 100, 100 and 50 give starts of 0, 100 and 200.
        for (int c = 1; c < channels_; ++c)
            state_.preview_start[c] = state_.preview_start[c - 1] + state_.expected[c - 1];
        // Must precede the first chunk, as deliver_chunk picks its unpacking by the flags set
        // here.
        choose_delivery();

        if (const int32_t s = source.fetch_depth() > 0 ? read_pipelined(source, call) : read_in_turn(source, call); s != 0)
            return failure(s);

        // With cycle_count 4, the calls at index 0 to 2 report more cycles and the one at index 3
        // completes the capture.
        const bool capture_complete = r_.cycle_index >= r_.cycle_count - 1;
        if (const int32_t s = files_.finish(); s != 0) return failure(s);
        // Files are finished in each successful call but published only once the last cycle is in.
        if (capture_complete)
            if (const int32_t s = files_.publish(); s != 0) return failure(s);
        uint64_t kept = 0;
        for (int c = 0; c < channels_; ++c) kept += state_.kept[c];
        *o_.kept_samples = static_cast<int32_t>(kept);
        if (capture_complete) {
            *o_.more_cycles = 0;
            r_.cycle_index = 0;
        } else {
            *o_.more_cycles = 1;
            ++r_.cycle_index;
        }
        return KAVREL_OK;
    }

private:
    // The grouped layouts' vector kernels where the CPU has them, else the
    // one-pass slot delivery of any plain pattern, else the plain path.
    void choose_delivery() {
        fast_ = prepare_fast_delivery(r_, q_.pattern, step_, adc_state().step_table, fast_plan_);
        if (fast_ && (fast_plan_.bitpacked || transpose_has_vector_kernel(fast_plan_.rows))) return;
        fast_ = false;
        slot_ = prepare_slot_delivery(r_, q_.pattern, step_, adc_state().step_table, slot_plan_);
        if (!slot_) fast_ = prepare_fast_delivery(r_, q_.pattern, step_, adc_state().step_table, fast_plan_);
        // Regions larger than the cache: nothing reads their first lines
        // back before those have left it, so the samples go past it.
        const uint64_t region_bytes = uint64_t(channels_) * uint64_t(std::max(q_.channel_stride, 0)) * 2;
        past_cache_ = q_.buffer && !q_.preview && region_bytes > core_cache_bytes();
    }

    // Asks for the chunk storage anew for each chunk and delivers before the next fetch, so one
    // chunk's bytes need not survive the next transfer.
    int32_t read_in_turn(ChunkSource& source, const ReadbackCall& call) {
        for (uint32_t j = 0; j < call.chunks; ++j) {
            const auto raw = std::span(source.chunk_storage(ctx_), 2 * size_t{call.words(j)});
            if (const int32_t s = source.fetch(raw); s != 0) return s;
            if (const int32_t s = deliver_chunk(raw, call.is_last_chunk(j)); s != 0) return s;
        }
        return KAVREL_OK;
    }

    // The next chunks are in transfer while chunk j is delivered and
    // written; a call that ends early takes back what is still in flight.
    int32_t read_pipelined(ChunkSource& source, const ReadbackCall& call) {
        const int32_t s = pipeline_chunks(source, call);
        if (s != 0) source.cancel_fetches();
        return s;
    }

    // Keeps up to fetch_depth transfers started ahead and finishes them in starting order. With
    // depth 3 and 5 chunks, 0 to 2 start up front, chunk 3 starts after chunk 0 is delivered and
    // chunk 4 after chunk 1.
    int32_t pipeline_chunks(ChunkSource& source, const ReadbackCall& call) {
        uint32_t started = 0;
        const auto start_next = [&] { return source.start_fetch(2 * size_t{call.words(started++)}); };
        while (started < std::min(source.fetch_depth(), call.chunks))
            if (const int32_t s = start_next(); s != 0) return s;
        for (uint32_t j = 0; j < call.chunks; ++j) {
            std::span<const uint8_t> raw;
            if (const int32_t s = source.finish_fetch(raw); s != 0) return s;
            if (j + 1 == call.chunks) {
                // The staged readback entry point reads the last chunk there.
                uint8_t* storage = source.chunk_storage(ctx_);
                std::copy(raw.begin(), raw.end(), storage);
                raw = {storage, raw.size()};
            }
            // Delivery comes before the next start, so raw is no longer read when the source takes
            // on new work.
            if (const int32_t s = deliver_chunk(raw, call.is_last_chunk(j)); s != 0) return s;
            if (started < call.chunks)
                if (const int32_t s = start_next(); s != 0) return s;
        }
        return KAVREL_OK;
    }

    int32_t deliver_chunk(std::span<const uint8_t> raw, bool last_chunk) {
        int32_t& phase = adc_state().readback_pattern_phase;
        const auto unpacked = std::span(adc_state().unpacked);
        uint32_t placed;
        if (slot_)
            placed = slot_layout_counts(slot_plan_, r_, raw.size() / 2, phase);
        else if (fast_)
            placed = fast_layout_counts(fast_plan_, r_, raw.size() / 2, phase);
        else if (bit_packed(r_))
            placed = unpack_bitpacked_chunk(r_, raw, step_, unpacked);
        else
            placed = deinterleave_chunk(r_, raw, q_.pattern, step_, phase, unpacked);
        *o_.delivered_total += placed;

        const size_t entries = wide_ ? 2 : 1;
        ChunkTargets targets;
        targets.past_cache = past_cache_;
        uint64_t block = 0;
        for (int c = 0; c < channels_; ++c) {
            const uint32_t n = r_.chunk_channel_samples[c];
            targets.count[c] = last_chunk ? trimmed_count(r_, n, *o_.delivered_total) : n;
            // Never past a channel's stride, whatever delivered_total the caller passed.
            if (q_.buffer && state_.written[c] + uint64_t{targets.count[c]} * entries >
                                 static_cast<uint64_t>(q_.channel_stride))
                return KAVREL_BEYOND_LIMITS;
            targets.channel[c] = q_.buffer ? q_.buffer + size_t(c) * size_t(q_.channel_stride) + state_.written[c]
                                           : adc_state().delivery + block * entries;
            block += n;
        }
        if (slot_)
            slot_deliver(slot_plan_, raw, targets);
        else if (fast_)
            fast_deliver(fast_plan_, raw, targets);
        else
            deliver_unpacked(r_, unpacked.data(), targets, wide_);

        for (int c = 0; c < channels_; ++c) {
            const uint16_t* samples = targets.channel[c];
            const uint32_t n = targets.count[c];
            if (q_.capture_path) {
                if (const int32_t s = files_.append(c, samples, n, 2 * entries); s != 0) return s;
                if (q_.print_samples && !wide_)
                    for (uint32_t i = 0; i < n; ++i) std::printf("\nData[%d] = 0x%X", static_cast<int>(i), samples[i]);
            }
            const uint64_t room = state_.expected[c] - std::min(state_.kept[c], state_.expected[c]);
            if (q_.preview) {
                int32_t* preview = q_.preview + state_.preview_start[c] + state_.kept[c];
                state_.kept[c] += walk_.for_each(state_.position[c], n, room, [&](uint64_t i) {
                    const uint32_t high = wide_ ? uint32_t{samples[2 * i + 1]} << 16 : 0;
                    *preview++ = static_cast<int32_t>((wide_ ? samples[2 * i] : samples[i]) | high);
                });
            } else {
                state_.kept[c] += walk_.count(state_.position[c], n, room);  // memory readback only counts
            }
            state_.position[c] += n;
            state_.written[c] += n * entries;
        }
        return KAVREL_OK;
    }

    // Unlike failure, reports more_cycles as 1 and fills legacy_state and open_failure_zero. Only
    // a request with a capture path gets here, which is why check_readback demands those two
    // pointers just for such requests.
    int32_t open_failure() {
        *o_.legacy_state = r_.legacy_read_flag;
        *o_.more_cycles = 1;
        *o_.open_failure_zero = 0;
        *o_.delivered_total = 0;
        *o_.kept_samples = 0;
        r_.cycle_index = 0;
        return KAVREL_FILE_ERROR;
    }

    // A failed step ends the call: nothing of it counts as delivered, and the
    // next call starts the readback afresh.
    int32_t failure(int32_t status) {
        files_.discard();
        *o_.kept_samples = 0;
        *o_.delivered_total = 0;
        *o_.more_cycles = 0;
        r_.cycle_index = 0;
        return status;
    }

    Context& ctx_;
    BoardRecord& r_;
    const ReadbackRequest& q_;
    const ReadbackOutputs& o_;
    const bool wide_;
    const int channels_;
    const SampleStep step_;
    CaptureFiles files_;
    CallState state_;
    DecimationWalk walk_{1};
    bool fast_ = false;
    FastPlan fast_plan_;
    bool slot_ = false;
    SlotPlan slot_plan_;
    bool past_cache_ = false;
};

}  // namespace

// An empty pattern passes here, since bit-packed sessions need none; check_readback refuses it for
// plain ones.
bool readback_pattern_fits(std::span<const int32_t> pattern) {
    if (pattern.size() > kMaxReadbackPattern) return false;
    return std::all_of(pattern.begin(), pattern.end(), [](int32_t c) { return c >= 0 && c <= kChannelSlots; });
}

// Changes nothing and answers either OK or beyond limits. The order matters: the channel count is
// checked before it sizes spans, and the bit-packed layout before plan_fits computes values from
// it.
int32_t check_readback(const BoardRecord& r, const ReadbackRequest& q, const ReadbackOutputs& o) {
    if (r.numberofchannels < 1 || r.numberofchannels > kMaxCaptureChannels) return KAVREL_BEYOND_LIMITS;
    if (!readback_pattern_fits(q.pattern)) return KAVREL_BEYOND_LIMITS;
    if (r.channel_slot_count_total > kMaxReadbackPattern || r.numberofbits > 32) return KAVREL_BEYOND_LIMITS;
    if (bit_packed(r)) {
        if (!bitpack_layout_valid(r)) return KAVREL_BEYOND_LIMITS;
    } else if (q.pattern.empty() || r.channel_pattern_count < 1) {
        return KAVREL_BEYOND_LIMITS;
    }
    if (!plan_fits(r)) return KAVREL_BEYOND_LIMITS;
    // Null arrays are fine with a count of 0 or less, because the table is then not read.
    if (q.post.count > 0 && (!q.post.ops || !q.post.operands)) return KAVREL_BEYOND_LIMITS;
    if (!o.kept_samples || !o.delivered_total || !o.more_cycles) return KAVREL_BEYOND_LIMITS;
    if (q.capture_path && (!o.legacy_state || !o.open_failure_zero || !names_fit(q.capture_path, r.numberofchannels)))
        return KAVREL_BEYOND_LIMITS;
    if (q.buffer && (q.channel_stride < 0 || !buffer_holds_call(r, q))) return KAVREL_BEYOND_LIMITS;
    // A capture path alone is not enough: without a buffer the request must have a preview.
    if (!q.buffer && !q.preview) return KAVREL_BEYOND_LIMITS;
    return KAVREL_OK;
}

// Expects a request that check_readback has accepted for the same record. Call it again while
// more_cycles comes back as 1 after success; the record remembers which cycle is next.
int32_t run_readback(Context& ctx, BoardRecord& record, const ReadbackRequest& request,
                     const ReadbackOutputs& outputs, ChunkSource& source) {
    return Readback(ctx, record, request, outputs).run(source);
}

}  // namespace kavrel::brdctl
