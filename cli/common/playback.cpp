/*
 * Turns converter samples or a text pattern into what a board's DAC plays. Both routes configure a
 * session built from the request, start playback and then call an upload function until it sets
 * its done flag. run_playback takes bytes already laid out, as board_pattern makes them, while
 * run_text_playback has the library convert the text into a temporary file and uploads that.
 * format_pattern ties the routes together: the session announces its byte order, the conversion
 * receives it and board_pattern writes in it.
 */
#include "cli/common/playback.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "cli/common/status_text.h"

namespace kavrel::tool {

namespace {

constexpr int kWordBits = 16;
constexpr uint8_t kTriggerEnable = 0x80;
constexpr uint8_t kHardwareTrigger = 0x02;
constexpr int32_t kUploadSliceMs = 100;  // the array upload returns after this, for progress
constexpr int kJesdMaxLanes = 8;

// Hands back the status it was given, so a caller can set the message and return in one statement.
int32_t fail(int32_t status, const std::string& step, std::string& error) {
    error = step + ": " + status_text(status);
    return status;
}

}  // namespace

// The branches run in order and the first broken rule sets the message; on success error is left
// untouched. The channel check comes first, so the products below use a positive count. 3 channels
// of 256 samples make 768 words, three whole blocks, and pass; 3 channels of 100 samples make 300
// words and fail.
bool check_playback_request(const PlaybackRequest& r, size_t samples, std::string& error) {
    if (r.channels < 1 || r.channels > kMaxChannels)
        error = "channels must be 1 to " + std::to_string(kMaxChannels) + ", not " + std::to_string(r.channels);
    else if (r.bits < 1 || r.bits > kMaxPlaybackBits)
        error = "DAC bits must be 1 to 16, not " + std::to_string(r.bits);
    else if (samples == 0)
        error = "a pattern needs at least one sample";
    else if (samples * static_cast<size_t>(r.channels) % kPlaybackBlockWords != 0)
        error = "the board plays whole blocks of 256 words: " + std::to_string(samples) + " samples x " +
                std::to_string(r.channels) + " channels is not a multiple of 256";
    else if (samples * static_cast<size_t>(r.channels) > UINT32_MAX)
        error = "the pattern is beyond what one playback can hold";
    else
        return true;
    return false;
}

uint16_t pattern_word(int32_t value, int bits, CodeFormat code) {
    // For 12 bits half is 2048, so the value is clamped to -2048..2047 and multiplied by 16 to
    // fill the word from the top. -2048 becomes 0x0000 in offset code and 0x8000 in two's
    // complement; 2047 becomes 0xFFF0 or 0x7FF0. bits must be 1 to 16, or a shift count would be
    // negative.
    const int64_t half = int64_t{1} << (bits - 1);
    const int64_t v = std::clamp<int64_t>(value, -half, half - 1) * (int64_t{1} << (kWordBits - bits));
    return static_cast<uint16_t>(code == CodeFormat::offset ? v + 0x8000 : v);
}

std::vector<int32_t> format_pattern(int channels) {
    std::vector<int32_t> pattern;
    for (int c = 1; c <= channels; ++c) {
        pattern.push_back(c);
        pattern.push_back(-c);
    }
    return pattern;
}

std::string format_pattern_text(int channels) {
    std::string text;
    for (const int32_t entry : format_pattern(channels)) text += (text.empty() ? "" : ",") + std::to_string(entry);
    return text;
}

std::vector<uint8_t> board_pattern(std::span<const int32_t> values, int channels, int bits, CodeFormat code) {
    const size_t n = values.size() / static_cast<size_t>(channels);
    std::vector<uint8_t> bytes(2 * n * static_cast<size_t>(channels));
    size_t at = 0;
    for (size_t i = 0; i < n; ++i)
        for (size_t c = 0; c < static_cast<size_t>(channels); ++c) {
            // The input holds channel after channel, the output row after row. With 2 channels of
            // 3 samples, row 1 reads values[1] and values[4].
            const uint16_t w = pattern_word(values[c * n + i], bits, code);
            bytes[at++] = static_cast<uint8_t>(w >> 8);
            bytes[at++] = static_cast<uint8_t>(w);
        }
    return bytes;
}

void dac_session_lists(const PlaybackRequest& r, std::string& names, std::string& values) {
    // One lane per channel, up to eight. 4 channels use 4 lanes with 2 octets each; 16 channels
    // use 8 lanes with 4 octets. channels must be at least 1, because lanes is a divisor below.
    const int lanes = std::min(r.channels, kJesdMaxLanes);
    std::string lane_map;
    for (int l = 0; l < lanes; ++l)
        lane_map += (l ? ",lane" : "lane") + std::to_string(l) + ":" + std::to_string(l);
    std::vector<SessionEntry> entries = {
        {"numberofchannels", std::to_string(r.channels)},
        {"numberofbits", std::to_string(r.bits)},
        {"formatpattern", format_pattern_text(r.channels)},
        {"singlegeneration", r.loop ? "0" : "1"},
        {"jesdipcore_f", std::to_string(std::max(1, 2 * r.channels / lanes))},
        {"jesdipcore_k", "10"},
        {"jesdipcore_l", std::to_string(lanes)},
        {"jesdipcore_m", std::to_string(r.channels)},
        {"jesdipcore_n", std::to_string(r.bits)},
        {"jesdipcore_ntotal", "16"},
        {"jesdipcore_s", "1"},
        {"jesdipcore_subclass", "1"},
        {"jesdipcore_jesdv", "1"},
        {"lanemapping", lane_map},
    };
    entries.insert(entries.end(), r.session.begin(), r.session.end());
    names.clear();
    values.clear();
    for (const SessionEntry& e : entries) {
        names += e.name + "\n";
        values += e.value + "\n";
    }
}

namespace {

int32_t configure_session(const BoardLibrary& library, const PlaybackRequest& r, std::string& error) {
    std::string names, values;
    dac_session_lists(r, names, values);
    if (const int32_t s = library.init_dac(names.data(), values.data()); s != KAVREL_OK)
        return fail(s, "DAC session", error);
    // Value-initialised, so fields not set here reach the library as zero.
    DacSessionSettings settings{};
    settings.numberofbits = r.bits;
    settings.trigger_flags = r.wait_for_trigger ? (kTriggerEnable | kHardwareTrigger) : 0;
    if (const int32_t s = library.configure_dac(&settings); s != KAVREL_OK)
        return fail(s, "DAC session configuration", error);
    return KAVREL_OK;
}

}  // namespace

int32_t run_playback(const BoardLibrary& library, const PlaybackRequest& r, std::span<const uint8_t> pattern,
                     const UploadProgress& progress, std::string& error) {
    if (library.start_playback == nullptr || library.upload_array == nullptr) {
        error = "this board library has no pattern upload";
        return KAVREL_NO_DAC_SESSION;
    }
    // Two bytes make a word: 4096 bytes for 2 channels are 2048 words, or 1024 samples per
    // channel.
    const size_t words = pattern.size() / 2;
    if (!check_playback_request(r, words / static_cast<size_t>(r.channels), error)) return KAVREL_BEYOND_LIMITS;
    if (const int32_t s = configure_session(library, r, error); s != KAVREL_OK) return s;
    const auto samples = static_cast<uint32_t>(words);
    if (const int32_t s = library.start_playback(samples, 0); s != KAVREL_OK) return fail(s, "playback start", error);
    int32_t done = 0, position = 0;
    // Each call passes the same start pointer and the full word count, so the library keeps track
    // of the place itself. The pattern has to stay valid until the loop ends.
    while (done == 0) {
        const int32_t s =
            library.upload_array(pattern.data(), 0, kUploadSliceMs, &position, samples, &done);
        if (s != KAVREL_OK) {
            // Playback has already been started here, so a failed upload stops it if the library
            // has a stop function.
            if (library.stop) library.stop();
            return fail(s, "pattern upload", error);
        }
        if (progress) progress(std::min(1.0, static_cast<double>(position) / static_cast<double>(pattern.size())));
    }
    return KAVREL_OK;
}

int32_t run_text_playback(const BoardLibrary& library, const PlaybackRequest& r, const std::string& text_path,
                          const UploadProgress& progress, uint32_t& lines, std::string& error) {
    constexpr int kMaxColumns = 10;  // what the conversion reads per line
    if (r.channels > kMaxColumns) {
        error = "a text pattern holds at most 10 channels";
        return KAVREL_BEYOND_LIMITS;
    }
    // The session comes before the conversion, which has a status of its own for a DAC session
    // without a channel layout.
    if (const int32_t s = configure_session(library, r, error); s != KAVREL_OK) return s;
    char folder_template[] = "/tmp/kavrel-pattern-XXXXXX";
    const char* folder = mkdtemp(folder_template);
    if (folder == nullptr) {
        error = "cannot make a folder for the converted pattern";
        return KAVREL_FILE_ERROR;
    }
    const std::string converted = std::string(folder) + "/DAC_test.bin";
    const std::vector<int32_t> bytes = format_pattern(r.channels);
    char names[] = "";
    char values[] = "";
    const auto convert = r.code == CodeFormat::twos ? library.twos_complement : library.offset_binary;
    const int32_t converted_lines = convert(text_path.c_str(), " \t,;", folder, nullptr, bytes.data(),
                                            static_cast<int32_t>(bytes.size()), r.channels, names, values);
    int32_t status = KAVREL_OK;
    if (converted_lines < 0) {
        status = fail(converted_lines, "pattern conversion of " + text_path, error);
    } else if (!check_playback_request(r, static_cast<size_t>(converted_lines), error)) {
        // Playback would drop the lines beyond the last whole block.
        error = text_path + ": " + error;
        status = KAVREL_PATTERN_TOO_SHORT;
    } else {
        lines = static_cast<uint32_t>(converted_lines);
        const uint32_t samples = lines * static_cast<uint32_t>(r.channels);
        if ((status = library.start_playback(samples, 0)) != KAVREL_OK) {
            fail(status, "playback start", error);
        } else {
            int32_t done = 0;
            for (uint32_t chunk = 0; done == 0; ++chunk) {
                if ((status = library.upload_file(converted.c_str(), 0, 0, &done)) != KAVREL_OK) {
                    fail(status, "pattern upload", error);
                    if (library.stop) library.stop();
                    break;
                }
                // Each call is reckoned as 65536 words over all channels: with 131072 words the
                // first call reports 0.5 and the second 1.0.
                if (progress) progress(std::min(1.0, (chunk + 1.0) * 65536.0 / samples));
            }
        }
    }
    // Success and failure both arrive here. The file goes first, because rmdir removes only an
    // empty folder.
    std::remove(converted.c_str());
    rmdir(folder);
    return status;
}

}  // namespace kavrel::tool
