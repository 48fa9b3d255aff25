// Sizing a capture and planning its readback in chunks and cycles, from the
// requested sample count and the session's interleave description.
#pragma once

#include <cstdint>

#include "brdctl/core/board_record.h"

namespace kavrel::brdctl {

inline constexpr uint32_t kCaptureBlockWords = 32768;

struct CapturePlan {
    uint32_t capture_words = 0;
    uint32_t active_entries = 0;
    uint32_t chunk_words = 0;
    uint32_t cycle_count = 0;
    uint32_t chunks_per_cycle = 0;
    uint32_t chunks_in_last_cycle = 0;
    uint32_t last_chunk_words = 0;
    // The capture-control size field: the capture rounded up to 512 words,
    // doubled for firmware types 2 and 7 (bit 3 and bit 0 not yet set).
    uint32_t size_field = 0;
};

// Captures are bit-packed when the session's bitpacking is exactly 1.
inline bool bit_packed(const BoardRecord& record) { return record.bitpacking == 1; }

// The channel_pattern slots whose channel is above 0.
uint32_t active_pattern_slots(const BoardRecord& record);

// True when firmware type (low four bits of 0x2000014) 2 or 7 moves capture
// data through the register window and counts the size field double.
bool window_firmware(uint32_t firmware_information);

// KAVREL_BEYOND_LIMITS when the session cannot be sized (no channels, a
// pattern longer than the record holds, no pattern for a plain capture, a
// bit-packing layout without samples or whole words per group).
int32_t check_plan_inputs(const BoardRecord& record);

// 0 and the plan, or KAVREL_TOO_LARGE OR K when the capture exceeds the DDR
// (or its doubled size field would not fit 32 bits).
int32_t plan_capture(const BoardRecord& record, uint32_t sample_count, uint32_t firmware_information,
                     CapturePlan& plan);

// Writes the plan into the record; cycle_index becomes 0.
void store_plan(BoardRecord& record, const CapturePlan& plan);

}  // namespace kavrel::brdctl
