// Pattern conversion of a large two-column text file: text MB/s, next to
// reading the same file, reading it while writing an output of the
// converted file's size (the conversion without its parsing; its ratio to
// reading is the best ratio_to_read any parser could reach), a plain
// fscanf("%d") loop over it and memcpy of the same bytes, all in the same
// run.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "kavrel/brdctl.h"
#include "support/text_files.h"
#include "support/throughput.h"
#include "tests/support/parameter_lists.h"
#include "tests/support/temp_file.h"

namespace {

using namespace kavrel;
namespace fs = std::filesystem;

constexpr size_t kTextBytes = size_t{48} << 20;
constexpr size_t kReadBlock = size_t{1} << 20;

size_t file_size(const std::string& path) { return static_cast<size_t>(fs::file_size(path)); }

void BM_ConvertTwoColumnText(benchmark::State& state) {
    const test::TempDir dir;
    const fs::path& folder = dir.path();
    const std::string path = bench::write_two_column_file(folder, kTextBytes);
    test::ParameterLists session{{"Format Pattern", "1,-1,2,-2"}, {"Number of Bits", "16"}};
    if (KAVREL72BrdCtrl_Initialize_DAC_Session(session.names.data(), session.values.data()) != 0)
        return state.SkipWithError("no DAC session");
    const int32_t channels[] = {1, -1, 2, -2};
    const size_t bytes = file_size(path);
    std::vector<char> buffer(kReadBlock), copy(kReadBlock), from(kReadBlock, 1);
    int32_t lines = 0;
    int64_t sink = 0;
    bench::measure_against(
        state, bytes,
        [&] {
            test::ParameterLists none{{"Gain", "1"}};
            lines = KAVREL72BrdCtrl_Offset_BinRep(path.c_str(), " ", folder.c_str(), nullptr, channels, 4, 2,
                                                  none.names.data(), none.values.data());
        },
        {{"read", [&] { bench::read_whole_file(path, buffer); }},
         {"read_write",
          [&] {
              std::error_code none_yet;  // a failed conversion leaves no output
              const uintmax_t converted = fs::file_size(folder / "DAC_test.bin", none_yet);
              bench::read_and_write_file(path, folder / "unparsed.bin", none_yet ? 0 : converted, buffer);
          }},
         {"fscanf", [&] { sink += bench::fscanf_loop(path); }},
         bench::memcpy_reference({copy.data(), from.data(), copy.size()}, bytes)});
    benchmark::DoNotOptimize(sink);
    if (lines <= 0) state.SkipWithError("the conversion failed");
    state.counters["unparsed_ratio_to_read"] = state.counters["read_write_MBps"] / state.counters["read_MBps"];
    state.counters["text_MiB"] = static_cast<double>(bytes) / (1 << 20);
    state.counters["lines"] = lines;
}
BENCHMARK(BM_ConvertTwoColumnText)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
