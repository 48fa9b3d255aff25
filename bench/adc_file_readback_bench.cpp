// Readback to files of 2^24 and then 2^28 samples: the process's peak
// resident memory stays where it was, whatever the capture size. The channel
// files are links to /dev/null, so the run measures the readback, not the disk.
#include <filesystem>
#include <string>
#include <vector>

#include "kavrel/brdctl.h"
#include "support/peak_memory.h"
#include "support/throughput.h"
#include "support/virtual_capture.h"
#include "tests/brdctl/adc/adc_session.h"
#include "tests/support/temp_file.h"

namespace {

using namespace kavrel;

constexpr size_t kPreviewSamples = 4 * 65536;

// The folder of the channel files, each a link to /dev/null.
void link_channel_files(const std::filesystem::path& folder) {
    const auto data = folder / "Quorvex Data";
    std::filesystem::create_directories(data);
    for (int c = 0; c < 4; ++c)
        std::filesystem::create_symlink("/dev/null", data / ("ADC Temp" + std::to_string(c) + ".bin"));
}

void BM_ReadToFilesPeakMemory(benchmark::State& state) {
    const uint32_t samples = 1u << state.range(0);
    const test::TempDir folder;
    link_channel_files(folder.path());
    const std::string path = (folder.path() / "ADC Temp.bin").string();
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
    if (failures) state.SkipWithError("a readback call failed");
    state.counters["peak_rss_MiB"] = static_cast<double>(bench::peak_resident_bytes()) / (1 << 20);
    state.counters["capture_MiB"] = static_cast<double>(samples) * 2 / (1 << 20);
}
BENCHMARK(BM_ReadToFilesPeakMemory)->Arg(24)->Arg(28)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
