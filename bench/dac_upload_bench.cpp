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
#include "tests/support/parameter_lists.h"
#include "tests/support/temp_file.h"

namespace {

using namespace kavrel;
constexpr uint32_t kPatternWords = uint32_t{8} << 20;  // 16 MiB

int32_t configure_session() {
    test::ParameterLists lists{{"Format Pattern", "1,-1,2,-2"}, {"JESD IP Core_F", "2"}, {"JESD IP Core_K", "32"},
                               {"JESD IP Core_L", "4"}};
    if (const int32_t s = KAVREL72BrdCtrl_Initialize_DAC_Session(lists.names.data(), lists.values.data()); s != 0)
        return s;
    DacSessionSettings settings{};
    settings.numberofbits = 16;
    return KAVREL72BrdCtrl_Configure_KAVREL72_DAC_Session(&settings);
}

std::vector<uint8_t> pattern_bytes() {
    std::vector<uint8_t> bytes(2 * size_t{kPatternWords});
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + (i >> 12));
    return bytes;
}

int32_t upload_by_file(const std::string& path) {
    if (const int32_t s = configure_session(); s != 0) return s;
    if (const int32_t s = KAVREL72BrdCtrl_Start_DDR_to_DAC(kPatternWords, 0); s != 0) return s;
    int32_t done = 0, status = 0;
    while (status == 0 && done != 1) status = KAVREL72BrdCtrl_Write_DDR_from_File(path.c_str(), 0, 0, &done);
    return status;
}

int32_t upload_by_array(const std::vector<uint8_t>& pattern) {
    if (const int32_t s = configure_session(); s != 0) return s;
    return KAVREL72BrdCtrl_Write_to_DAC(kPatternWords, pattern.data());
}

// Arguments: 0 by file, 1 by array; firmware type (0 bulk, 3 register window).
void BM_UploadPattern(benchmark::State& state) {
    const bool by_array = state.range(0) == 1;
    const int board = bench::open_virtual_board();
    if (board < 0) return state.SkipWithError("no virtual board");
    kavrel_emu_set(board, "firmware_type", state.range(1));
    const std::vector<uint8_t> pattern = pattern_bytes();
    const test::TempDir folder;
    const std::string path = folder.write("DAC_test.bin", pattern);
    std::vector<uint8_t> copy(1 << 20), from(1 << 20, 1);
    int32_t failures = 0;
    bench::measure_against_memcpy(state, pattern.size(), {copy.data(), from.data(), copy.size()}, [&] {
        failures += (by_array ? upload_by_array(pattern) : upload_by_file(path)) != 0;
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
