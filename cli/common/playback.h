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

// The DAC format pattern of one 16-bit word per channel and row, as the
// pattern conversion lays it out: channel c's high byte (c), then its low
// byte (-c): 1,-1,2,-2,...
std::vector<int32_t> format_pattern(int channels);
std::string format_pattern_text(int channels);

// The pattern bytes of channels x samples converter values (C order), in the
// byte order of the format pattern: exactly what the pattern conversion
// writes for the same codes.
std::vector<uint8_t> board_pattern(std::span<const int32_t> values, int channels, int bits, CodeFormat code);

// The 16-bit pattern word of one converter value.
uint16_t pattern_word(int32_t value, int bits, CodeFormat code);

void dac_session_lists(const PlaybackRequest& request, std::string& names, std::string& values);

using UploadProgress = std::function<void(double)>;

// Configures the DAC session, uploads `pattern` (2 bytes per word) and starts
// playback. 0 or the failing status with `error` naming the step.
int32_t run_playback(const BoardLibrary& library, const PlaybackRequest& request, std::span<const uint8_t> pattern,
                     const UploadProgress& progress, std::string& error);

// Converts a text pattern (a line per sample instant, a column per channel,
// values in 16-bit scale) with the board's own conversion and plays the
// result; `lines` receives the number of lines converted.
int32_t run_text_playback(const BoardLibrary& library, const PlaybackRequest& request, const std::string& text_path,
                          const UploadProgress& progress, uint32_t& lines, std::string& error);

}  // namespace kavrel::tool
