// Where an upload chunk's bytes come from, for the uploads of both board
// builds: the pattern file or the caller's array, never read beyond either.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>

namespace kavrel::brdctl {

// The chunk's bytes from `offset` of the file; what the file does not hold
// is zeros. The bytes read, or -1 on a read error.
int64_t read_file_chunk(std::FILE* file, uint64_t offset, std::span<uint8_t> chunk);

// The chunk's bytes from `offset` of the caller's pattern, which holds
// pattern_bytes bytes; beyond them, zeros.
void copy_array_chunk(const uint8_t* data, uint64_t pattern_bytes, uint64_t offset, std::span<uint8_t> chunk);

}  // namespace kavrel::brdctl
