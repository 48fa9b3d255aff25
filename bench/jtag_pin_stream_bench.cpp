// The pin stream of a programming image: the lead-in clocks of the expected
// device's family and 24 pin bytes per file byte, read from the file and
// expanded through the pin-stream buffer into its 10240-byte writes (which
// go nowhere here, so the host's side alone is timed). The bridge takes
// 8,000,000 pin bytes a second; the host must be far faster.
#include <cstdio>
#include <vector>

#include "brdctl/core/context.h"
#include "brdctl/jtag/chain.h"
#include "brdctl/jtag/program.h"
#include "brdctl/jtag/jtag_state.h"
#include "support/throughput.h"

namespace {

using namespace kavrel;
using namespace kavrel::brdctl;

constexpr double kBridgeBytesPerSecond = 8e6;
constexpr int32_t kArriaV = 22;

// Takes each write as the bridge would, touching its bytes once.
class DiscardingPins final : public JtagPinIo {
public:
    FT_STATUS write(const uint8_t* bytes, DWORD count) override {
        for (DWORD i = 0; i < count; i += 64) sum_ += bytes[i];
        return FT_OK;
    }
    FT_STATUS read(uint8_t& levels) override {
        levels = 0xFF;
        return FT_OK;
    }
    uint64_t sum() const { return sum_; }

private:
    uint64_t sum_ = 0;
};

void BM_ProgrammingPinStream(benchmark::State& state) {
    const size_t file_bytes = static_cast<size_t>(state.range(0));
    std::vector<uint8_t> image(file_bytes);
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 131 + (i >> 11));
    std::FILE* file = fmemopen(image.data(), image.size(), "rb");
    if (!file) return state.SkipWithError("fmemopen failed");

    JtagState& s = kavrel::brdctl::jtag_state();
    s.family_index = kArriaV;
    DiscardingPins pins;
    Jtag j{s, pins};
    const uint32_t lead_in = lead_in_clocks(s);
    const size_t pin_bytes = 3 * size_t{lead_in} + 24 * file_bytes;

    std::vector<uint8_t> copy(image.size());
    bench::measure_against_memcpy(state, pin_bytes, {copy.data(), image.data(), image.size()}, [&] {
        std::rewind(file);
        s.pin_state = 0x02;
        stream_lead_in(j, lead_in);
        stream_file_bits(j, file, static_cast<long>(file_bytes), 0);
        s.stream_fill = 0;
    });
    std::fclose(file);
    benchmark::DoNotOptimize(pins.sum());
    const double rate = state.counters["GBps"] * 1e9;
    state.counters["pin_MBps"] = rate / 1e6;
    state.counters["times_bridge_rate"] = rate / kBridgeBytesPerSecond;
}
BENCHMARK(BM_ProgrammingPinStream)->Arg(1 << 20)->Arg(8 << 20)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
