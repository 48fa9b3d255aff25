// Sizing a pattern in 16-bit words from its sample count, as the session
// lays it out, and dividing it into upload chunks. Both board builds plan
// with these; each applies its own limit, rounding and chunk size.
#pragma once

#include <cstdint>

#include "brdctl/core/board_record.h"

namespace kavrel::brdctl {

// The words `samples` samples take before any rounding or limit: with bit
// packing numberofbits x ceil(samples / 16), spread over whole rows when
// the rows carry filler bits; in byte interleaving the samples, scaled up
// by the format pattern's zero entries. KAVREL_BEYOND_LIMITS, with `words`
// 0, for a layout that cannot be sized (tables beyond the record, a
// negative resolution, rows of filler bits only, or zero entries that leave
// no pair of data entries).
[[nodiscard]] int32_t pattern_source_words(const BoardRecord& record, uint32_t samples, bool bit_packing, uint64_t& words);

struct ChunkPlan {
    uint32_t chunk_count;
    uint32_t last_chunk_words;
};

// Chunks of chunk_words words; the last takes the remainder (a whole chunk
// when there is none). A pattern shorter than one chunk is one chunk.
ChunkPlan plan_chunks(uint32_t pattern_words, uint32_t chunk_words);

}  // namespace kavrel::brdctl
