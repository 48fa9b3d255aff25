// DAC playback from samples: the converter's values become the board's
// pattern words, a DAC session is built for the layout, and the pattern is
// uploaded and played once or in a loop, optionally waiting for the trigger.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "cli/common/board_library.h"
#include "cli/common/capture_session.h"

namespace kavrel::tool {

inline constexpr int kMaxPlaybackBits = 16;
inline constexpr uint32_t kPlaybackBlockWords = 256;  // playback plays whole blocks

struct PlaybackRequest {
    int channels = 1;
    int bits = 16;
    CodeFormat code = CodeFormat::offset;
    bool loop = true;
    bool wait_for_trigger = false;  // the hardware trigger input starts it
    std::vector<SessionEntry> session;  // applied after the built entries
};

bool check_playback_request(const PlaybackRequest& request, size_t samples_per_channel, std::string& error);

// Pattern words of channels x samples converter values (C order), channel
// words interleaved sample by sample, each code left-aligned in 16 bits,
// little-endian bytes as DDR holds them.
std::vector<uint8_t> board_pattern(std::span<const int32_t> values, int channels, int bits, CodeFormat code);

// The 16-bit pattern word of one converter value.
uint16_t pattern_word(int32_t value, int bits, CodeFormat code);

void dac_session_lists(const PlaybackRequest& request, std::string& names, std::string& values);

using UploadProgress = std::function<void(double)>;

// Configures the DAC session, uploads `pattern` (2 bytes per word) and starts
// playback. 0 or the failing status with `error` naming the step.
int32_t run_playback(const BoardLibrary& library, const PlaybackRequest& request, std::span<const uint8_t> pattern,
                     const UploadProgress& progress, std::string& error);

}  // namespace kavrel::tool
