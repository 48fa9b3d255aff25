// Turning one raw chunk into per-channel blocks of 32-bit values: the
// de-interleaving of plain captures and the bit-unpacking of bit-packed
// ones, exactly as the readback defines them. These are the reference the
// fast delivery paths are checked against, and the one implementation the
// earlier board's readback reuses.
//
// The unpacked chunk holds channel 1's block first, then channel 2's, and
// so on; record.chunk_channel_samples[c-1] gives block c's length (0 for a
// channel that does not occur). Every block starts zero-filled, so a
// position no value lands on reads 0, never an earlier chunk's value.
#pragma once

#include <cstdint>
#include <span>

#include "brdctl/adc/post_processing.h"
#include "brdctl/core/board_record.h"

namespace kavrel::brdctl {

// Word j of a raw chunk: bytes 2j (low) and 2j+1 (high).
inline uint32_t chunk_word(std::span<const uint8_t> raw, size_t j) {
    return static_cast<uint32_t>(raw[2 * j]) | static_cast<uint32_t>(raw[2 * j + 1]) << 8;
}

// The reversal and post-processing step the session asks for.
SampleStep session_step(const BoardRecord& record, const PostProcessing& post);

// De-interleaves the raw chunk by `pattern` (entries 0..kChannelSlots, at
// least one entry). Values of channel-0 slots are dropped; a value whose
// slot index would put it outside its channel's block is dropped too.
// Returns the number of values placed. `out` holds at least raw.size()/2.
uint32_t deinterleave_chunk(BoardRecord& record, std::span<const uint8_t> raw, std::span<const int32_t> pattern,
                            const SampleStep& step, int32_t& pattern_phase, std::span<uint32_t> out);

// The bits of the chunk's bit stream at p .. p+width-1 (width 1..32), the
// first one most significant. Stream bit p is bit 15 - p mod 16 of word p/16.
uint32_t extract_field(std::span<const uint8_t> raw, uint64_t p, uint32_t width);

// True when the session's bit-packing entries can be unpacked: every data
// field 1..32 bits wide within bits 31..0, every filler with msb >= lsb, a
// group of at least one bit and at most kBitpackEntries entries.
bool bitpack_layout_valid(const BoardRecord& record);
// Values one chunk of `words` words unpacks into (whole groups only).
uint64_t bitpacked_values(const BoardRecord& record, uint64_t words);

// Unpacks the whole packing groups of the chunk (a layout that passed
// bitpack_layout_valid; `out` holds bitpacked_values). A field of a channel
// above numberofchannels, or of sample number 0, has no block and is
// skipped. Returns the number of values (the blocks' total).
uint32_t unpack_bitpacked_chunk(BoardRecord& record, std::span<const uint8_t> raw, const SampleStep& step,
                                std::span<uint32_t> out);

}  // namespace kavrel::brdctl
