/*
 * Writes the text that the benchmarks parse and offers two baselines over it, raw block reads and
 * number parsing, each opening the file anew to start at its first byte.
 */
#include "support/text_files.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>

#include "common/file_handle.h"

namespace kavrel::bench {

std::string write_two_column_file(const std::filesystem::path& folder, size_t bytes) {
    const std::string path = (folder / "two_columns.txt").string();
    const FileHandle file(std::fopen(path.c_str(), "wb"));
    std::FILE* f = file.get();
    // The fixed seed repeats the same values from run to run.
    std::mt19937 rng(1);
    std::uniform_int_distribution<int> code(-32768, 32767);
    size_t written = 0;
    char line[32];
    while (written < bytes) {
        const int n = std::snprintf(line, sizeof line, "%d %d\n", code(rng), code(rng));
        std::fwrite(line, 1, static_cast<size_t>(n), f);
        written += static_cast<size_t>(n);
    }
    return path;
}

// A full buffer means more may follow and a short read ends the loop, so buffer must not be empty:
// 0 == 0 would repeat forever.
void read_whole_file(const std::string& path, std::vector<char>& buffer) {
    const FileHandle file(std::fopen(path.c_str(), "rb"));
    std::FILE* f = file.get();
    while (std::fread(buffer.data(), 1, buffer.size(), f) == buffer.size()) benchmark::ClobberMemory();
}

int64_t fscanf_loop(const std::string& path) {
    const FileHandle file(std::fopen(path.c_str(), "rb"));
    std::FILE* f = file.get();
    int64_t sum = 0;
    // %d skips blanks and newlines alike, so both columns are summed as one stream.
    int v = 0;
    while (std::fscanf(f, "%d", &v) == 1) sum += v;
    return sum;
}

}  // namespace kavrel::bench
