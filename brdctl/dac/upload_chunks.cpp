/*
 * Fills a chunk from a file or an array, padding with zeros to its full size so no stale bytes
 * remain, and splits bytes into the staging areas.
 */
#include "brdctl/dac/upload_chunks.h"

#include <algorithm>
#include <cstring>
#include <sys/types.h>

namespace kavrel::brdctl {

int64_t read_file_chunk(std::FILE* file, uint64_t offset, std::span<uint8_t> chunk) {
    size_t got = 0;
    if (fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0) got = std::fread(chunk.data(), 1, chunk.size(), file);
    // A short fread looks the same at end of file and on an error; only the latter returns -1.
    if (std::ferror(file)) return -1;
    std::memset(chunk.data() + got, 0, chunk.size() - got);
    return static_cast<int64_t>(got);
}

void copy_array_chunk(const uint8_t* data, uint64_t pattern_bytes, uint64_t offset, std::span<uint8_t> chunk) {
    // Comparing first keeps the unsigned subtraction from wrapping. With 10 pattern bytes, offset
    // 8 and a 4-byte chunk, two are copied and two zeroed.
    const size_t n =
        offset < pattern_bytes ? static_cast<size_t>(std::min<uint64_t>(chunk.size(), pattern_bytes - offset)) : 0;
    if (n) std::memcpy(chunk.data(), data + offset, n);
    std::memset(chunk.data() + n, 0, chunk.size() - n);
}

void stage_even_odd(StagingAreas& areas, std::span<const uint8_t> bytes, size_t first_pair) {
    uint8_t* even = areas[0] + first_pair;
    uint8_t* odd = areas[1] + first_pair;
    const size_t pairs = bytes.size() / 2;
    for (size_t i = 0; i < pairs; ++i) {
        even[i] = bytes[2 * i];
        odd[i] = bytes[2 * i + 1];
    }
    if (bytes.size() % 2) even[pairs] = bytes.back();
}

}  // namespace kavrel::brdctl
