// A whole readback to memory of 2^26 samples from a virtual board through the
// exports: capture start, trigger, and every readback call, with the
// virtual board's bulk transfers in the same thread.
#include <vector>

#include "brdctl/core/context.h"
#include "kavrel/brdctl.h"
#include "support/throughput.h"
#include "support/virtual_capture.h"
#include "tests/brdctl/adc/adc_session.h"

namespace {

using namespace kavrel;

void BM_ReadToMemoryEndToEnd(benchmark::State& state) {
    const uint32_t samples = 1u << 26;
    if (bench::open_console_board() < 0) return state.SkipWithError("no virtual board");
    // This untimed start comes first because the buffer size depends on chunks_per_cycle in the
    // board's record; each timed pass then starts a capture of its own.
    if (bench::start_console_capture(samples) != 0) return state.SkipWithError("capture did not start");
    const auto& record = brdctl::context().boards[0];
    // Samples per channel in one cycle: with 2 chunks per cycle the stride is 131072 and the four
    // channels need 524288 samples. Every call gets the same buffer, so it does not grow with the
    // capture.
    const size_t stride = size_t{record.chunks_per_cycle} * 65536;
    std::vector<uint16_t> buffer(4 * stride);
    int32_t failures = 0;
    const size_t bytes = size_t{samples} * 2;
    // The reference copies one block of 524288 bytes, while the rate counts the whole capture,
    // 2^27 bytes or 256 such blocks.
    bench::measure_against_memcpy(state, bytes, {buffer.data(), brdctl::context().raw_chunk(), 524288}, [&] {
        failures += bench::start_console_capture(samples) != 0;
        int32_t kept = 0, legacy = 0, zero = 0, more = 1;
        uint32_t total = 0;
        // A failed call may leave more at 1, so the failure count also ends the loop. It is never
        // reset, so later passes skip reading too.
        while (more == 1 && failures == 0)
            failures += KAVREL72BrdCtrl_Read_DDR_to_Memory(
                            "", nullptr, nullptr, nullptr, test::kConsolePattern, 8, test::kXorOp,
                            test::kXorOffsetBinary, 1, 1000, &kept, &total, &legacy, &zero, &more, 0, buffer.data(),
                            static_cast<int32_t>(stride)) != 0;
    });
    if (failures) state.SkipWithError("a readback call failed");
    state.counters["samples_per_second"] =
        benchmark::Counter(static_cast<double>(samples) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadToMemoryEndToEnd)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
