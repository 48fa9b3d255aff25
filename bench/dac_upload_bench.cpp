// Upload of a converted pattern to a virtual board, end to end (session
// configuration, start, every chunk, playback start), by file and by array,
// through the bulk endpoint and the register window; next to memcpy of the
// same bytes.
#include <string>
#include <vector>

#include "kavrel/brdctl.h"
#include "kavrel/emu.h"
#include "support/throughput.h"
#include "support/virtual_capture.h"
#include "support/virtual_upload.h"
#include "tests/support/temp_file.h"

namespace {

using namespace kavrel;
constexpr uint32_t kPatternWords = uint32_t{8} << 20;  // 16 MiB

// Arguments: 0 by file, 1 by array; firmware type (0 bulk, 3 register window).
void BM_UploadPattern(benchmark::State& state) {
    const bool by_array = state.range(0) == 1;
    const int board = bench::open_virtual_board();
    if (board < 0) return state.SkipWithError("no virtual board");
    kavrel_emu_set(board, "firmware_type", state.range(1));
    const std::vector<uint8_t> pattern = bench::upload_pattern(kPatternWords);
    const test::TempDir folder;
    const std::string path = folder.write("DAC_test.bin", pattern);
    std::vector<uint8_t> copy(1 << 20), from(1 << 20, 1);
    int32_t failures = 0;
    bench::measure_against_memcpy(state, pattern.size(), {copy.data(), from.data(), copy.size()}, [&] {
        failures += (by_array ? bench::upload_by_array(pattern) : bench::upload_by_file(path, kPatternWords)) != 0;
    });
    if (failures) state.SkipWithError("an upload failed");
    state.counters["pattern_MiB"] = static_cast<double>(pattern.size()) / (1 << 20);
}
BENCHMARK(BM_UploadPattern)
    ->ArgNames({"by_array", "firmware"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 3})
    ->Args({1, 3})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
