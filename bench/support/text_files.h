// Pattern text files for the conversion benchmarks, and the baselines
// they are timed against: reading the file, reading it while writing an
// output file, and an fscanf("%d") loop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kavrel::bench {

// folder/two_columns.txt: at least `bytes` bytes of two columns of random
// 16-bit values, blank-separated, as a signal generator writes them.
std::string write_two_column_file(const std::filesystem::path& folder, size_t bytes);
// Reads the file through `buffer`, a buffer-full at a time.
void read_whole_file(const std::string& path, std::vector<char>& buffer);
// Reads the file as read_whole_file does and writes `output_bytes` bytes
// out of `buffer` to a new file renamed to `output` at the end, as the
// conversion writes its output: what a conversion costs without parsing.
void read_and_write_file(const std::string& path, const std::filesystem::path& output, size_t output_bytes,
                         std::vector<char>& buffer);
// The sum of every "%d" fscanf reads from the file.
int64_t fscanf_loop(const std::string& path);

}  // namespace kavrel::bench
