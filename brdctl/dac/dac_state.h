// Library-wide state of the DAC room: the upload position and plan values
// shared by all boards (one upload at a time in the whole library), the
// chunk buffers and the pattern converter's line store.
#pragma once

#include <cstdint>
#include <vector>

#include "brdctl/core/board_record.h"
#include "brdctl/core/library_state.h"

namespace kavrel::brdctl {

// session_mode once a DAC session is configured; the uploads require it.
inline constexpr int32_t kDacSessionMode = 2;

// One upload chunk at most: 65536 words.
inline constexpr uint32_t kUploadChunkWords = 65536;
inline constexpr uint32_t kUploadChunkBytes = 2 * kUploadChunkWords;

struct DacState {
    // A DAC list is applied here first, so that a rejected list leaves the
    // board's record as it was.
    BoardRecord scratch;

    // Byte offset in the pattern source (file or caller array) of the next
    // chunk. Only the configuration (and the first staged iteration) resets
    // it, so a new upload needs a new configuration.
    uint64_t dac_upload_position = 0;
    // Noted by the playback start: the words the caller's pattern holds as
    // the converter lays it out (before any rounding), and the words the
    // playback plays (rounded down to 256).
    uint64_t source_words = 0;
    uint64_t play_words = 0;
    // The firmware information as the upload's first chunk read it.
    uint32_t upload_firmware_information = 0;

    // The chunk as it goes out, and its byte-swapped copy for the register
    // window.
    alignas(64) uint8_t transfer[kUploadChunkBytes];
    alignas(64) uint8_t swapped[kUploadChunkBytes];

    // Converted codes of one block of pattern lines; grown on first use.
    std::vector<int32_t> line_store;
};

inline DacState& dac_state() { return library_state<DacState>(); }

}  // namespace kavrel::brdctl
