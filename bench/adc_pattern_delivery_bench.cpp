// One chunk of 262144 words from raw bytes into channel targets by the
// one-pass slot delivery, for channel patterns beyond the grouped one and
// for post-processing beyond XOR. Each run times, beside the work, memcpy
// of the same bytes, the plain de-interleave and copy of the same layout,
// the same delivery by the AVX2 kernels and without vector kernels, and the
// grouped layout (1,1,2,2,3,3,4,4) with the same step: ratio_to_grouped of
// at least 0.5 is within twice its time per sample. The past_cache runs
// write the work's and the grouped layout's targets past the cache, as
// memory readback into regions larger than it does.
#include <string>
#include <vector>

#include "brdctl/adc/delivery.h"
#include "brdctl/adc/slot_delivery.h"
#include "brdctl/adc/unpack.h"
#include "brdctl/adc/adc_state.h"
#include "brdctl/core/context.h"
#include "support/throughput.h"
#include "tests/brdctl/adc/adc_session.h"
#include "tests/brdctl/adc/delivery_cases.h"

namespace {

using namespace kavrel;
using brdctl::BoardRecord;

constexpr size_t kWords = 262144;

struct Layout {
    const char* name;
    int channels;
    std::vector<int32_t> pattern;
};

const Layout kGrouped{"grouped", 4, {1, 1, 2, 2, 3, 3, 4, 4}};
const Layout kLayouts[] = {
    kGrouped,
    {"repeated", 4, {1, 2, 1, 2, 3, 4, 3, 4}},
    {"zero_slots", 2, {1, 0, 2, 0}},
    {"odd_counts", 2, {1, 1, 1, 2}},
    {"three_channels", 3, {1, 2, 3}},
    {"seven_slots", 3, {3, 1, 0, 2, 1, 3, 3}},
    {"32_channels", 32, test::counting_pattern(32, 1)},
    {"32_channels_twice", 32, test::counting_pattern(32, 2)},
};

const test::Step kPatternSteps[] = {
    {"xor", {1}, {0x8000}, 0},
    {"shift_xor", {0, 1}, {2, 0x2000}, 0},
    {"reversal", {}, {}, 1},
};

// One layout's record, plan and targets (back to back, as the delivery
// array holds them).
struct Delivery {
    BoardRecord record{};
    const Layout* layout = nullptr;
    brdctl::SampleStep step;
    brdctl::SlotPlan plan;
    std::vector<uint16_t> table = std::vector<uint16_t>(65536);
    std::vector<uint16_t> out = std::vector<uint16_t>(kWords);
    brdctl::ChunkTargets targets;

    Delivery(const Layout& l, const test::Step& s, std::span<const uint8_t> raw,
             brdctl::VectorKernel kernel = brdctl::VectorKernel::kAvx512)
        : layout(&l) {
        record.numberofchannels = l.channels;
        test::set_channel_pattern(record, l.pattern);
        record.lsb_msbfirst = s.reverse;
        record.numberofbits = 16;
        step = brdctl::session_step(record, s.post());
        ok = brdctl::prepare_slot_delivery(record, l.pattern, step, std::span<uint16_t, 65536>(table), plan);
        plan.kernel = kernel;
        int32_t phase = 0;
        brdctl::slot_layout_counts(plan, record, raw.size() / 2, phase);
        size_t at = 0;
        for (int c = 0; c < l.channels; ++c) {
            targets.channel[c] = out.data() + at;
            targets.count[c] = record.chunk_channel_samples[c];
            at += targets.count[c];
        }
    }
    void run(std::span<const uint8_t> raw) const { brdctl::slot_deliver(plan, raw, targets); }
    // The plain path: unpack into 32-bit blocks, then copy the low halves.
    void run_plain(std::span<const uint8_t> raw) {
        int32_t phase = 0;
        auto& unpacked = brdctl::adc_state().unpacked;
        brdctl::deinterleave_chunk(record, raw, layout->pattern, step, phase, unpacked);
        brdctl::deliver_unpacked(record, unpacked, targets, false);
    }
    bool ok = false;
};

void BM_SlotDelivery(benchmark::State& state, const Layout& layout, const test::Step& step, bool past_cache) {
    auto& ctx = brdctl::context();
    const std::span raw(ctx.raw_chunk(), 2 * kWords);
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<uint8_t>(i * 131 + (i >> 9));
    Delivery work(layout, step, raw), plain(layout, step, raw), avx2(layout, step, raw, brdctl::VectorKernel::kAvx2),
        portable(layout, step, raw, brdctl::VectorKernel::kPortable), grouped(kGrouped, step, raw);
    work.targets.past_cache = grouped.targets.past_cache = past_cache;
    if (!work.ok || !grouped.ok) return state.SkipWithError("no one-pass plan for this layout");
    std::vector<uint8_t> copy(raw.size());
    bench::measure_against(state, raw.size(), [&] { work.run(raw); },
                           {bench::memcpy_reference({copy.data(), raw.data(), raw.size()}, raw.size()),
                            {"plain", [&] { plain.run_plain(raw); }},
                            {"avx2", [&] { avx2.run(raw); }},
                            {"portable", [&] { portable.run(raw); }},
                            {"grouped", [&] { grouped.run(raw); }}});
}

const bool kRegistered = [] {
    for (const bool past_cache : {false, true})
        for (const test::Step& s : kPatternSteps)
            for (const Layout& l : kLayouts)
                benchmark::RegisterBenchmark(
                    (std::string("BM_SlotDelivery/") + l.name + "/" + s.name + (past_cache ? "/past_cache" : "")).c_str(),
                    [&l, &s, past_cache](benchmark::State& st) { BM_SlotDelivery(st, l, s, past_cache); })
                    ->UseManualTime()
                    ->MinTime(0.05);
    return true;
}();

}  // namespace
