// Readback to memory through the exports from a virtual board, for capture
// sizes that are not powers of two next to the power of two beside them, in
// the same run: 4,000,000 samples next to 2^22 and 10^8 next to 2^27.
// per_sample_time_ratio is the first's time per sample over the second's.
#include <vector>

#include "brdctl/core/context.h"
#include "kavrel/brdctl.h"
#include "support/throughput.h"
#include "support/virtual_capture.h"
#include "tests/brdctl/adc/adc_session.h"

namespace {

using namespace kavrel;

void BM_ReadToMemoryOddSize(benchmark::State& state) {
    const auto samples = static_cast<uint32_t>(state.range(0));
    const auto neighbour = static_cast<uint32_t>(state.range(1));
    if (bench::open_console_board() < 0) return state.SkipWithError("no virtual board");
    std::vector<uint16_t> buffer, other;
    int32_t failures = 0;
    bench::measure_against(state, size_t{samples} * 2, [&] { failures += bench::read_console_capture(samples, buffer) != 0; },
                           {{"power_of_two", [&] { failures += bench::read_console_capture(neighbour, other) != 0; }}});
    if (failures) return state.SkipWithError("a readback failed");
    // ratio_to_power_of_two compares rates over the same bytes: turn it into
    // time per sample.
    const double rate_ratio = state.counters["ratio_to_power_of_two"];
    state.counters["per_sample_time_ratio"] = static_cast<double>(neighbour) / samples / rate_ratio;
    state.counters["samples"] = samples;
}
BENCHMARK(BM_ReadToMemoryOddSize)
    ->Args({4000000, 1 << 22})
    ->Args({100000000, 1 << 27})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1);

}  // namespace
