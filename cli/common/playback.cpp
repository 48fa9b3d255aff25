#include "cli/common/playback.h"

#include <algorithm>

#include "cli/common/status_text.h"

namespace kavrel::tool {

namespace {

constexpr int kWordBits = 16;
constexpr uint8_t kTriggerEnable = 0x80;
constexpr uint8_t kHardwareTrigger = 0x02;
constexpr int32_t kUploadSliceMs = 100;  // the array upload returns after this, for progress
constexpr int kJesdMaxLanes = 8;

int32_t fail(int32_t status, const std::string& step, std::string& error) {
    error = step + ": " + status_text(status);
    return status;
}

}  // namespace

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
    const int64_t half = int64_t{1} << (bits - 1);
    const int64_t v = std::clamp<int64_t>(value, -half, half - 1) * (int64_t{1} << (kWordBits - bits));
    return static_cast<uint16_t>(code == CodeFormat::offset ? v + 0x8000 : v);
}

std::vector<uint8_t> board_pattern(std::span<const int32_t> values, int channels, int bits, CodeFormat code) {
    const size_t n = values.size() / static_cast<size_t>(channels);
    std::vector<uint8_t> bytes(2 * n * static_cast<size_t>(channels));
    size_t at = 0;
    for (size_t i = 0; i < n; ++i)
        for (size_t c = 0; c < static_cast<size_t>(channels); ++c) {
            const uint16_t w = pattern_word(values[c * n + i], bits, code);
            bytes[at++] = static_cast<uint8_t>(w);
            bytes[at++] = static_cast<uint8_t>(w >> 8);
        }
    return bytes;
}

void dac_session_lists(const PlaybackRequest& r, std::string& names, std::string& values) {
    const int lanes = std::min(r.channels, kJesdMaxLanes);
    std::string lane_map;
    for (int l = 0; l < lanes; ++l)
        lane_map += (l ? ",lane" : "lane") + std::to_string(l) + ":" + std::to_string(l);
    std::vector<SessionEntry> entries = {
        {"numberofchannels", std::to_string(r.channels)},
        {"numberofbits", std::to_string(r.bits)},
        {"formatpattern", channel_pattern_text(r.channels)},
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

int32_t run_playback(const BoardLibrary& library, const PlaybackRequest& r, std::span<const uint8_t> pattern,
                     const UploadProgress& progress, std::string& error) {
    if (library.start_playback == nullptr || library.upload_array == nullptr) {
        error = "this board library has no pattern upload";
        return KAVREL_NO_DAC_SESSION;
    }
    const size_t words = pattern.size() / 2;
    if (!check_playback_request(r, words / static_cast<size_t>(r.channels), error)) return KAVREL_BEYOND_LIMITS;
    std::string names, values;
    dac_session_lists(r, names, values);
    if (const int32_t s = library.init_dac(names.data(), values.data()); s != KAVREL_OK)
        return fail(s, "DAC session", error);
    DacSessionSettings settings{};
    settings.numberofbits = r.bits;
    settings.trigger_flags = r.wait_for_trigger ? (kTriggerEnable | kHardwareTrigger) : 0;
    if (const int32_t s = library.configure_dac(&settings); s != KAVREL_OK)
        return fail(s, "DAC session configuration", error);
    const auto samples = static_cast<uint32_t>(words);
    if (const int32_t s = library.start_playback(samples, 0); s != KAVREL_OK) return fail(s, "playback start", error);
    int32_t done = 0, position = 0;
    while (done == 0) {
        const int32_t s =
            library.upload_array(pattern.data(), 0, kUploadSliceMs, &position, samples, &done);
        if (s != KAVREL_OK) {
            if (library.stop) library.stop();
            return fail(s, "pattern upload", error);
        }
        if (progress) progress(std::min(1.0, static_cast<double>(position) / static_cast<double>(pattern.size())));
    }
    return KAVREL_OK;
}

}  // namespace kavrel::tool
