#include "support/text_files.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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

void read_and_write_file(const std::string& path, const std::filesystem::path& output, size_t output_bytes,
                         std::vector<char>& buffer) {
    const std::filesystem::path part = output.string() + ".part";
    {
        const FileHandle in(std::fopen(path.c_str(), "rb"));
        const FileHandle out(std::fopen(part.c_str(), "wb"));
        const size_t file_bytes = std::filesystem::file_size(path);
        size_t got = 0;
        // Each read's share of the output written after it, as the
        // conversion writes its blocks.
        for (size_t n, written = 0; (n = std::fread(buffer.data(), 1, buffer.size(), in.get())) > 0;) {
            got += n;
            for (const size_t upto = output_bytes * got / file_bytes; written < upto;) {
                const size_t k = std::min(upto - written, buffer.size());
                std::fwrite(buffer.data(), 1, k, out.get());
                written += k;
            }
        }
    }
    std::filesystem::rename(part, output);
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
