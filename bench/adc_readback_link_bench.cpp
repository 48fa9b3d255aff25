// Readback of 2^24 samples (32 MiB) fed by a model of a 400 MB/s link, to
// memory and to the capture files, with up to 4 transfers in flight while
// the chunks are delivered and written, and with each transfer waited for
// in turn. The files go to an empty folder, or replace those of the run
// before (whose removal, the page cache freeing their pages, the readback
// then pays). ratio_to_link is the readback's rate over the link's.
#include <filesystem>
#include <functional>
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

std::string depth_label(uint32_t depth) {
    return depth ? std::to_string(depth) + " transfers in flight" : "transfers in turn";
}

void measure_over_link(benchmark::State& state, const brdctl::ReadbackRequest& request,
                       const std::function<void()>& prepare = {}) {
    const auto depth = static_cast<uint32_t>(state.range(0));
    int32_t failures = 0;
    bench::measure_against(state, size_t{kSamples} * 2, prepare,
                           [&] { failures += bench::read_over_link(request, kLinkRate, depth) != 0; }, {});
    if (failures) return state.SkipWithError("a readback call failed");
    state.counters["link_MBps"] = kLinkRate / 1e6;
    state.counters["ratio_to_link"] = state.counters["MBps"] * 1e6 / kLinkRate;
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
    state.SetLabel(depth_label(static_cast<uint32_t>(state.range(0))));
}
BENCHMARK(BM_ReadToMemoryOverLink)->Arg(4)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

// Argument 1: whether the files of the run before are removed (untimed) first.
void BM_ReadToFilesOverLink(benchmark::State& state) {
    const bool empty_folder = state.range(1) != 0;
    const test::TempDir folder;
    const std::filesystem::path data = folder.path() / "Quorvex Data";
    std::filesystem::create_directories(data);
    const std::string path = (folder.path() / "ADC Temp.bin").string();
    if (bench::open_console_board() < 0) return state.SkipWithError("no virtual board");
    if (bench::start_console_capture(kSamples) != 0) return state.SkipWithError("capture did not start");
    std::vector<int32_t> preview(4 * 65536);
    brdctl::ReadbackRequest request = console_request();
    request.capture_path = path.c_str();
    request.preview = preview.data();
    const auto clear = [&] {
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
    };
    measure_over_link(state, request, empty_folder ? std::function<void()>(clear) : std::function<void()>());
    state.SetLabel(depth_label(static_cast<uint32_t>(state.range(0))) +
                   (empty_folder ? ", empty folder" : ", replacing the files before"));
}
BENCHMARK(BM_ReadToFilesOverLink)
    ->Args({4, 1})
    ->Args({4, 0})
    ->Args({0, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);

}  // namespace
