// Where an upload chunk's bytes come from, for the uploads of both board
// builds: the pattern file or the caller's array, never read beyond either;
// and the staged uploads' two byte areas (the readback's staging storage):
// the even-numbered bytes of staged data go into the first, the odd-numbered
// into the second.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>

#include "brdctl/core/context.h"

namespace kavrel::brdctl {

// The chunk's bytes from `offset` of the file; what the file does not hold
// is zeros. The bytes read, or -1 on a read error.
int64_t read_file_chunk(std::FILE* file, uint64_t offset, std::span<uint8_t> chunk);

// The chunk's bytes from `offset` of the caller's pattern, which holds
// pattern_bytes bytes; beyond them, zeros.
void copy_array_chunk(const uint8_t* data, uint64_t pattern_bytes, uint64_t offset, std::span<uint8_t> chunk);

// Byte pair i of `bytes` lands at index first_pair + i of both areas (a
// last odd byte only in the first). The pairs must fit the areas.
void stage_even_odd(StagingAreas& areas, std::span<const uint8_t> bytes, size_t first_pair = 0);

}  // namespace kavrel::brdctl
