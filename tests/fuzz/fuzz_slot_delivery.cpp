// The one-pass slot delivery, with the vector kernels and without, against
// the plain de-interleave and copy, for the channel pattern, step, trim and
// chunk the input describes: where it takes the layout, the same counts,
// phase and samples, and nothing written outside any channel's share.
#include <cstdint>
#include <utility>
#include <vector>

#include "brdctl/adc/adc_state.h"
#include "brdctl/adc/delivery.h"
#include "brdctl/adc/slot_delivery.h"
#include "brdctl/adc/unpack.h"
#include "fuzz_input.h"
#include "tests/brdctl/adc/adc_session.h"

namespace {

using namespace kavrel;

// The input front to back; zeros once it runs out.
struct Reader {
    const uint8_t* data;
    size_t size;

    uint8_t byte() {
        if (size == 0) return 0;
        --size;
        return *data++;
    }
    int32_t word() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = v << 8 | byte();
        return static_cast<int32_t>(v);
    }
};

constexpr uint16_t kGuard = 0xA5A5;
constexpr size_t kGuardWords = 16;

struct Delivered {
    std::vector<uint16_t> storage;
    uint32_t placed = 0;
    std::vector<uint32_t> counts;
    int32_t phase = 1;

    bool operator==(const Delivered&) const = default;
};

// Channel c at c * stride + guard, `trim` * (c % 3) samples short.
brdctl::ChunkTargets targets_in(Delivered& d, const brdctl::BoardRecord& r, size_t stride, uint32_t trim) {
    d.storage.assign(stride * static_cast<size_t>(r.numberofchannels) + kGuardWords, kGuard);
    d.counts.assign(r.chunk_channel_samples, r.chunk_channel_samples + brdctl::kChannelSlots);
    brdctl::ChunkTargets t;
    for (int c = 0; c < r.numberofchannels; ++c) {
        t.channel[c] = d.storage.data() + static_cast<size_t>(c) * stride + kGuardWords;
        const uint32_t n = r.chunk_channel_samples[c], cut = trim * static_cast<uint32_t>(c % 3);
        t.count[c] = n > cut ? n - cut : 0;
    }
    return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader in{data, size};
    brdctl::BoardRecord r{};
    r.numberofchannels = 1 + in.byte() % brdctl::kMaxCaptureChannels;
    // Rows of a multiple of 8 slots half the time: the block kernels' layouts.
    const uint8_t length = in.byte();
    const size_t L = length & 1 ? 8 * (1 + (length >> 1) % 12) : 1 + (length >> 1) % brdctl::kMaxRowSlots;
    std::vector<int32_t> pattern(L);
    for (int32_t& c : pattern) c = in.byte() % (r.numberofchannels + 2);  // zero slots, a channel beyond the session
    test::set_channel_pattern(r, pattern);
    const uint8_t mode = in.byte();
    r.lsb_msbfirst = mode & 1;
    r.numberofbits = 1 + (mode >> 1) % 16;
    std::vector<int32_t> ops(mode >> 5 & 3), operands(ops.size());
    for (size_t i = 0; i < ops.size(); ++i) {
        ops[i] = in.byte() % 6;
        operands[i] = in.word();
    }
    const uint32_t trim = in.byte() % 8;
    const std::vector<uint8_t> raw(in.data, in.data + in.size / 2 * 2);
    const brdctl::SampleStep step = brdctl::session_step(r, {ops.data(), operands.data(), static_cast<int32_t>(ops.size())});
    const size_t stride = raw.size() / 2 + 2 * kGuardWords;

    static std::vector<uint32_t> unpacked(brdctl::kUnpackedCapacity);
    Delivered want;
    brdctl::BoardRecord plain = r;
    want.placed = brdctl::deinterleave_chunk(plain, raw, pattern, step, want.phase, unpacked);
    brdctl::deliver_unpacked(plain, unpacked.data(), targets_in(want, plain, stride, trim), false);

    static uint16_t table[65536];
    brdctl::SlotPlan plan;
    if (!brdctl::prepare_slot_delivery(r, pattern, step, table, plan)) return 0;
    using brdctl::VectorKernel;
    // The widest kernels, and whether the targets are written past the cache.
    const std::pair<VectorKernel, bool> kernels[] = {
        {VectorKernel::kAvx512, false}, {VectorKernel::kAvx512, true}, {VectorKernel::kAvx2, false},
        {VectorKernel::kPortable, false}};
    for (const auto& [widest, past_cache] : kernels) {
        plan.kernel = widest;
        Delivered got;
        brdctl::BoardRecord one_pass = r;
        got.placed = brdctl::slot_layout_counts(plan, one_pass, raw.size() / 2, got.phase);
        brdctl::ChunkTargets targets = targets_in(got, one_pass, stride, trim);
        targets.past_cache = past_cache;
        brdctl::slot_deliver(plan, raw, targets);
        fuzz::check(got == want);
    }
    return 0;
}
