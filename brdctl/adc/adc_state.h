// Library-wide state of the ADC room: the work storage of the readback and
// the values it carries from one call to the next; shared by all boards.
#pragma once

#include <cstddef>
#include <cstdint>

#include "brdctl/core/board_record.h"
#include "brdctl/core/library_state.h"

namespace kavrel::brdctl {

// The largest chunk a capture plan asks for, in 16-bit words.
inline constexpr uint32_t kMaxChunkWords = 262144;
// Unpacked values one chunk may yield: bit-packed layouts can carry more
// samples than words (8-bit samples, two per word), so this is four per word.
inline constexpr size_t kUnpackedCapacity = size_t{4} * kMaxChunkWords;

struct AdcState {
    // An ADC list is applied here first, so that a rejected list leaves the
    // board's record as it was.
    BoardRecord scratch;

    // Pattern phase the de-interleaving carries from chunk to chunk when the
    // readback pattern does not divide a chunk; reset by the configuration.
    int32_t readback_pattern_phase = 0;
    // Copy of the session's check_fclk made by the configuration.
    int32_t check_fclk = 0;
    // Noted by the file readback when a capture completes: 1 when the
    // firmware type (2 or 7) makes every chunk of that capture come through
    // the register window instead of the bulk endpoint.
    int32_t readback_through_window = 0;

    // The unpacked chunk: 32-bit values grouped by channel.
    alignas(64) uint32_t unpacked[kUnpackedCapacity];
    // Delivered samples grouped by channel, 16 bits each (two entries per
    // sample when samples are wider than 16 bits).
    alignas(64) uint16_t delivery[2 * kUnpackedCapacity];
    // The reversal and post-processing of a call as a table over 16-bit
    // values, when the fast delivery needs one.
    alignas(64) uint16_t step_table[65536];
};

inline AdcState& adc_state() { return library_state<AdcState>(); }

}  // namespace kavrel::brdctl
