// Readback of 2^24 samples (32 MiB) fed by a model of a 400 MB/s link, to
// memory and to the capture files, with up to 4 transfers in flight while
// the chunks are delivered and written, and with each transfer waited for
// in turn. ratio_to_link is the readback's rate over the link's.
#include <filesystem>
#include <string>
#include <vector>

#include "brdctl/adc/readback.h"
#include "brdctl/core/context.h"
#include "support/link_readback.h"
#include "support/throughput.h"
#include "support/virtual_capture.h"
#include "tests/brdctl/adc/adc_session.h"
#include "tests/support/temp_file.h"

namespace {

using namespace kavrel;

constexpr uint32_t kSamples = 1u << 24;
constexpr double kLinkRate = 400e6;

void measure_over_link(benchmark::State& state, const brdctl::ReadbackRequest& request) {
    const auto depth = static_cast<uint32_t>(state.range(0));
    int32_t failures = 0;
    bench::measure_against(state, size_t{kSamples} * 2,
                           [&] { failures += bench::read_over_link(request, kLinkRate, depth) != 0; }, {});
    if (failures) return state.SkipWithError("a readback call failed");
    state.counters["link_MBps"] = kLinkRate / 1e6;
    state.counters["ratio_to_link"] = state.counters["MBps"] * 1e6 / kLinkRate;
    state.SetLabel(depth ? std::to_string(depth) + " transfers in flight" : "transfers in turn");
}

brdctl::ReadbackRequest console_request() {
    brdctl::ReadbackRequest q;
    q.pattern = test::kConsolePattern;
    q.post = {test::kXorOp, test::kXorOffsetBinary, 1};
    return q;
}

void BM_ReadToMemoryOverLink(benchmark::State& state) {
    if (bench::open_console_board() < 0) return state.SkipWithError("no virtual board");
    if (bench::start_console_capture(kSamples) != 0) return state.SkipWithError("capture did not start");
    const size_t stride = size_t{brdctl::context().boards[0].chunks_per_cycle} * 65536;
    std::vector<uint16_t> buffer(4 * stride);
    brdctl::ReadbackRequest request = console_request();
    request.buffer = buffer.data();
    request.channel_stride = static_cast<int32_t>(stride);
    measure_over_link(state, request);
}
BENCHMARK(BM_ReadToMemoryOverLink)->Arg(4)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_ReadToFilesOverLink(benchmark::State& state) {
    const test::TempDir folder;
    std::filesystem::create_directories(folder.path() / "Quorvex Data");
    const std::string path = (folder.path() / "ADC Temp.bin").string();
    if (bench::open_console_board() < 0) return state.SkipWithError("no virtual board");
    if (bench::start_console_capture(kSamples) != 0) return state.SkipWithError("capture did not start");
    std::vector<int32_t> preview(4 * 65536);
    brdctl::ReadbackRequest request = console_request();
    request.capture_path = path.c_str();
    request.preview = preview.data();
    measure_over_link(state, request);
}
BENCHMARK(BM_ReadToFilesOverLink)->Arg(4)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
