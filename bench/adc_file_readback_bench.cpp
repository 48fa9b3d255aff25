// Readback to files of 2^24 and then 2^28 samples: the process's peak
// resident memory stays where it was, whatever the capture size. The channel
// files are links to /dev/null, so the run measures the readback, not the disk.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kavrel/brdctl.h"
#include "support/peak_memory.h"
#include "support/throughput.h"
#include "support/virtual_capture.h"
#include "tests/brdctl/adc/adc_session.h"

namespace {

using namespace kavrel;

constexpr size_t kPreviewSamples = 4 * 65536;

std::filesystem::path capture_folder() {
    const auto folder = std::filesystem::temp_directory_path() / ("kavrel-file-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "Quorvex Data");
    for (int c = 0; c < 4; ++c) {
        const auto link = folder / "Quorvex Data" / ("ADC Temp" + std::to_string(c) + ".bin");
        if (!std::filesystem::is_symlink(link)) std::filesystem::create_symlink("/dev/null", link);
    }
    return folder;
}

void BM_ReadToFilesPeakMemory(benchmark::State& state) {
    const uint32_t samples = 1u << state.range(0);
    const auto folder = capture_folder();
    const std::string path = (folder / "ADC Temp.bin").string();
    if (bench::open_console_board() < 0) return state.SkipWithError("no virtual board");
    std::vector<int32_t> preview(kPreviewSamples);
    std::vector<uint8_t> copy(524288), from(524288);
    int32_t failures = 0;
    bench::measure_against_memcpy(state, size_t{samples} * 2, {copy.data(), from.data(), copy.size()}, [&] {
        failures += bench::start_console_capture(samples) != 0;
        int32_t kept = 0, legacy = 0, zero = 0, more = 1;
        uint32_t total = 0;
        while (more == 1 && failures == 0)
            failures += KAVREL72BrdCtrl_Read_DDR_to_File(path.c_str(), nullptr, nullptr, preview.data(),
                                                         test::kConsolePattern, 8, test::kXorOp,
                                                         test::kXorOffsetBinary, 1, 1000, &kept, &total, &legacy,
                                                         &zero, &more) != 0;
    });
    std::filesystem::remove_all(folder);
    if (failures) state.SkipWithError("a readback call failed");
    state.counters["peak_rss_MiB"] = static_cast<double>(bench::peak_resident_bytes()) / (1 << 20);
    state.counters["capture_MiB"] = static_cast<double>(samples) * 2 / (1 << 20);
}
BENCHMARK(BM_ReadToFilesPeakMemory)->Arg(24)->Arg(28)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
