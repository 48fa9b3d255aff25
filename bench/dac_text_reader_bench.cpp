// Pattern text reading on its own: a two-column file through the line
// reader with the vector class masks and with the portable ones, and read
// as one value a line (lines that never hold just the values wanted), next to
// reading the same file, an fscanf("%d") loop over it and memcpy of the
// same bytes; and one long text line of 256 KiB, 512 KiB and 1 MiB, whose
// MBps stays level when the time grows linearly with the length.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "brdctl/dac/pattern_text.h"
#include "common/file_handle.h"
#include "support/text_files.h"
#include "support/throughput.h"
#include "tests/support/temp_file.h"

namespace {

using namespace kavrel;
namespace fs = std::filesystem;

constexpr size_t kTextBytes = size_t{48} << 20;
constexpr size_t kBlockLines = 1 << 20;

std::string write_file(const fs::path& path, const std::string& text) {
    const FileHandle file(std::fopen(path.c_str(), "wb"));
    std::FILE* f = file.get();
    std::fwrite(text.data(), 1, text.size(), f);
    return path.string();
}

size_t read_lines(const std::string& path, uint32_t a, bool vector, std::vector<int32_t>& store) {
    const FileHandle file(std::fopen(path.c_str(), "rb"));
    std::FILE* f = file.get();
    brdctl::PatternTextReader reader(f, " ", a, vector ? brdctl::TextKernel::kAvx512 : brdctl::TextKernel::kPortable);
    size_t lines = 0;
    for (size_t n; (n = reader.read(store.data(), kBlockLines)) > 0;) lines += n;
    return lines;
}

void BM_ReadTwoColumnLines(benchmark::State& state) {
    const bool vector = state.range(0) != 0;
    const auto a = static_cast<uint32_t>(state.range(1));
    const test::TempDir dir;
    const std::string path = bench::write_two_column_file(dir.path(), kTextBytes);
    const size_t bytes = fs::file_size(path);
    std::vector<int32_t> store(kBlockLines * 2);
    std::vector<char> buffer(1 << 20), copy(1 << 20), from(1 << 20, 1);
    size_t lines = 0;
    int64_t sink = 0;
    bench::measure_against(state, bytes, [&] { lines = read_lines(path, a, vector, store); },
                           {{"read", [&] { bench::read_whole_file(path, buffer); }},
                            {"fscanf", [&] { sink += bench::fscanf_loop(path); }},
                            bench::memcpy_reference({copy.data(), from.data(), copy.size()}, bytes)});
    benchmark::DoNotOptimize(sink);
    state.counters["lines"] = static_cast<double>(lines);
    state.SetLabel(std::string(vector ? "class masks of the CPU" : "portable class masks") +
                   (a == 2 ? "" : ", one value a line"));
}
BENCHMARK(BM_ReadTwoColumnLines)->Args({1, 2})->Args({0, 2})->Args({1, 1})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadOneLongLine(benchmark::State& state) {
    const size_t length = size_t{1} << state.range(0);
    std::string text;
    for (int i = 0; text.size() < length; ++i) text.append(std::to_string(i % 2000 - 1000)).append(" ");
    text.resize(length);
    const test::TempDir dir;
    const std::string path = write_file(dir.path() / "long_line.txt", text + "\n");
    std::vector<int32_t> store(kBlockLines * 10);
    std::vector<char> buffer(1 << 20);
    size_t lines = 0;
    bench::measure_against(state, length, [&] { lines = read_lines(path, 10, true, store); },
                           {{"read", [&] { bench::read_whole_file(path, buffer); }}});
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_ReadOneLongLine)->Arg(18)->Arg(19)->Arg(20)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.3);

}  // namespace
