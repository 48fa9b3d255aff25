// Readback to files of 2^25 samples (64 MiB) fed by a model of a 400 MB/s
// link, with up to 4 (or 2) transfers in flight while the chunks are
// delivered and written, and with each transfer waited for in turn. The
// capture files are real files, so the run pays the page cache's write;
// beside it the same bytes are written to four files on their own.
// ratio_to_bound is the readback's rate over the smaller of the link rate
// and that page-cache write.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "brdctl/adc/readback.h"
#include "common/file_handle.h"
#include "support/link_readback.h"
#include "support/throughput.h"
#include "support/virtual_capture.h"
#include "tests/brdctl/adc/adc_session.h"
#include "tests/support/temp_file.h"

namespace {

using namespace kavrel;

constexpr uint32_t kSamples = 1u << 25;
constexpr double kLinkRate = 400e6;

brdctl::ReadbackRequest file_request(const std::string& path, std::vector<int32_t>& preview) {
    brdctl::ReadbackRequest q;
    q.pattern = test::kConsolePattern;
    q.post = {test::kXorOp, test::kXorOffsetBinary, 1};
    q.capture_path = path.c_str();
    q.preview = preview.data();
    return q;
}

// The same bytes, 4 files of a quarter each, in pieces of a chunk's share.
void write_files(const std::filesystem::path& folder, const std::vector<uint16_t>& piece) {
    for (int c = 0; c < 4; ++c) {
        const FileHandle file((folder / ("plain" + std::to_string(c) + ".bin")).c_str(), "wb");
        for (size_t done = 0; done < kSamples / 4; done += piece.size())
            std::fwrite(piece.data(), 2, piece.size(), file.get());
    }
}

// Argument 1: whether the files of the run before, the readback's and the
// plain write's, are removed (untimed) first; otherwise both replace them.
void BM_ReadToFilesOverLink(benchmark::State& state) {
    const auto depth = static_cast<uint32_t>(state.range(0));
    const bool empty_folder = state.range(1) != 0;
    const test::TempDir folder;
    const std::filesystem::path data = folder.path() / "Quorvex Data";
    std::filesystem::create_directories(data);
    const std::string path = (folder.path() / "ADC Temp.bin").string();
    if (bench::open_console_board() < 0) return state.SkipWithError("no virtual board");
    if (bench::start_console_capture(kSamples) != 0) return state.SkipWithError("capture did not start");
    std::vector<int32_t> preview(4 * 65536);
    const brdctl::ReadbackRequest request = file_request(path, preview);
    std::vector<uint16_t> piece(65536, 0x1234);
    const std::filesystem::path plain = folder.path() / "plain";
    std::filesystem::create_directories(plain);
    const auto clear = [&] {
        for (const auto& folder_to_empty : {data, plain}) {
            std::filesystem::remove_all(folder_to_empty);
            std::filesystem::create_directories(folder_to_empty);
        }
    };
    int32_t failures = 0;
    bench::measure_against(state, size_t{kSamples} * 2, empty_folder ? std::function<void()>(clear) : std::function<void()>(),
                           [&] { failures += bench::read_over_link(request, kLinkRate, depth) != 0; },
                           {{"page_cache_write", [&] { write_files(plain, piece); }}});
    if (failures) return state.SkipWithError("a readback call failed");
    const double rate = state.counters["MBps"] * 1e6;
    const double write_rate = state.counters["page_cache_write_MBps"] * 1e6;
    state.counters["link_MBps"] = kLinkRate / 1e6;
    state.counters["ratio_to_bound"] = rate / std::min(kLinkRate, write_rate);
    state.SetLabel((depth ? std::to_string(depth) + " transfers in flight" : std::string("transfers in turn")) +
                   (empty_folder ? ", empty folders" : ", replacing the files before"));
}
BENCHMARK(BM_ReadToFilesOverLink)
    ->Args({4, 1})
    ->Args({4, 0})
    ->Args({2, 0})
    ->Args({0, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);

}  // namespace
