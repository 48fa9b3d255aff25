// One chunk from raw bytes into the caller's buffer, as the readback moves
// it: the console's de-interleave with XOR 0x8000 (channel regions 128 KiB
// apart), and a 12-bit bit-packed layout.
#include <vector>

#include "brdctl/adc/adc_state.h"
#include "brdctl/adc/delivery.h"
#include "brdctl/adc/unpack.h"
#include "brdctl/core/context.h"
#include "support/throughput.h"
#include "tests/brdctl/adc/adc_session.h"

namespace {

using namespace kavrel;
using brdctl::BoardRecord;

constexpr size_t kChannelStride = 65536;  // the console's buffer: 4 x 65536 samples

struct Chunk {
    BoardRecord& record;
    std::span<uint8_t> raw;
    std::vector<uint16_t> buffer;
    brdctl::ChunkTargets targets;
};

// The product alone repeats every 256 bytes; the shifted term adds one every 512, so byte 0 is 0
// and byte 512 is 1. The data is the same on every run.
void fill_raw(std::span<uint8_t> raw) {
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<uint8_t>(i * 131 + (i >> 9));
}

// Times only fast_deliver; the plan, the counts and the targets are made once beforehand. The
// caller sets up the record first. words counts 16-bit words and must not exceed four strides,
// because the memcpy reference copies all the raw bytes into the same buffer.
void run_fast(benchmark::State& state, BoardRecord& r, size_t words, const brdctl::PostProcessing& post) {
    auto& ctx = brdctl::context();
    const std::span raw(ctx.raw_chunk(), 2 * words);
    fill_raw(raw);
    std::vector<uint16_t> buffer(4 * kChannelStride);
    brdctl::FastPlan plan;
    if (!brdctl::prepare_fast_delivery(r, test::kConsolePattern, brdctl::session_step(r, post), kavrel::brdctl::adc_state().step_table,
                                       plan)) {
        state.SkipWithError("no fast path for this layout");
        return;
    }
    int32_t phase = 0;
    // Comes before the loop because the target counts are read from the record's
    // chunk_channel_samples.
    brdctl::fast_layout_counts(plan, r, words, phase);
    brdctl::ChunkTargets targets;
    for (int c = 0; c < r.numberofchannels; ++c) {
        targets.channel[c] = buffer.data() + c * kChannelStride;
        targets.count[c] = r.chunk_channel_samples[c];
    }
    bench::measure_against_memcpy(state, raw.size(), {buffer.data(), raw.data(), raw.size()},
                                  [&] { brdctl::fast_deliver(plan, raw, targets); });
}

void BM_DeinterleaveConsoleXor(benchmark::State& state) {
    BoardRecord& r = brdctl::context().boards[0];
    // The board record is shared by the whole process, so it is cleared to keep settings of an
    // earlier benchmark out of this session.
    r = BoardRecord{};
    test::console_session(r);
    run_fast(state, r, 262144, {test::kXorOp, test::kXorOffsetBinary, 1});
}
BENCHMARK(BM_DeinterleaveConsoleXor)->UseManualTime()->MinTime(0.5);

// The plain unpacking the fast path replaces, for comparison.
void BM_DeinterleaveConsoleXorPlain(benchmark::State& state) {
    auto& ctx = brdctl::context();
    BoardRecord& r = ctx.boards[0];
    r = BoardRecord{};
    test::console_session(r);
    const std::span raw(ctx.raw_chunk(), 2 * size_t{262144});
    fill_raw(raw);
    std::vector<uint16_t> buffer(4 * kChannelStride);
    const auto step = brdctl::session_step(r, {test::kXorOp, test::kXorOffsetBinary, 1});
    bench::measure_against_memcpy(state, raw.size(), {buffer.data(), raw.data(), raw.size()}, [&] {
        // The phase is passed by reference, so it restarts at 0 in each pass to have every pass
        // unpack the same layout.
        int32_t phase = 0;
        brdctl::deinterleave_chunk(r, raw, test::kConsolePattern, step, phase, kavrel::brdctl::adc_state().unpacked);
        // This narrowing copy is timed too: the unpacked blocks lie 65536 entries apart and must
        // end as 16-bit samples in the buffer, where the fast path writes directly.
        for (int c = 0; c < 4; ++c)
            for (size_t i = 0; i < 65536; ++i)
                buffer[c * kChannelStride + i] = static_cast<uint16_t>(kavrel::brdctl::adc_state().unpacked[c * 65536 + i]);
    });
}
BENCHMARK(BM_DeinterleaveConsoleXorPlain)->UseManualTime()->MinTime(0.5);

// Four channels of 12-bit samples, one field each per 48-bit group; a chunk
// of 196608 words as the capture plan sizes it.
void BM_Unpack12BitFourChannels(benchmark::State& state) {
    BoardRecord& r = brdctl::context().boards[0];
    r = BoardRecord{};
    r.numberofchannels = 4;
    r.numberofbits = 12;
    const test::BitpackField fields[] = {{1, 1, 11, 0}, {2, 1, 11, 0}, {3, 1, 11, 0}, {4, 1, 11, 0}};
    test::set_bitpacking(r, fields);
    // 196608 words are 3145728 bits, or 65536 groups of 48, so each channel gets 65536 samples and
    // exactly fills its stride.
    run_fast(state, r, 196608, {});
}
BENCHMARK(BM_Unpack12BitFourChannels)->UseManualTime()->MinTime(0.5);

}  // namespace
