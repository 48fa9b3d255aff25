#include "cli/common/capture_session.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <thread>

#include "cli/common/status_text.h"

namespace kavrel::tool {

namespace {

constexpr int kWordBits = 16;
constexpr int kPackedFieldBits = 32;
constexpr int32_t kTriggerSeen = 8;
constexpr int32_t kIgnoredConfigWord = 132;
// Pause between two trigger polls, so the wait does not spin.
constexpr auto kTriggerPollPause = std::chrono::milliseconds(1);

int32_t trigger_mode(TriggerSource t) {
    switch (t) {
        case TriggerSource::immediate: return 0;
        case TriggerSource::hardware: return 1;
        case TriggerSource::software: break;
    }
    return 2;
}


}  // namespace

// 16 bits still fit one word and give false; 17 is the first packed width.
bool bit_packed(int bits) { return bits > kWordBits; }

std::string channel_pattern_text(int channels) {
    std::string text;
    for (int c = 1; c <= channels; ++c) text += (c > 1 ? "," : "") + std::to_string(c);
    return text;
}

// Each channel fills a 32-bit field, its sample first and then filler. Two channels of 20 bits
// give C1S1[19:0],C0S0[12:0],C2S1[19:0],C0S0[12:0], that is 20 + 12 bits twice; at 32 bits there
// is no filler.
std::string bit_packing_text(int channels, int bits) {
    std::string text;
    for (int c = 1; c <= channels; ++c) {
        text += (c > 1 ? ",C" : "C") + std::to_string(c) + "S1[" + std::to_string(bits - 1) + ":0]";
        // A filler entry C0S0[m:l] stands for m - l zero bits.
        if (bits < kPackedFieldBits) text += ",C0S0[" + std::to_string(kPackedFieldBits - bits) + ":0]";
    }
    return text;
}

// The first rule broken sets the error. The product is formed in 64 bits, so 2 channels of 2^31
// samples are seen as 2^32 and refused; run_capture relies on this for its 32-bit total. The
// time-out test is written negated so that NaN is refused too.
bool check_capture_request(const CaptureRequest& r, std::string& error) {
    if (r.channels < 1 || r.channels > kMaxChannels)
        error = "channels must be 1 to " + std::to_string(kMaxChannels) + ", not " + std::to_string(r.channels);
    else if (r.bits < kMinBits || r.bits > kMaxBits)
        error = "bits must be 1 to 32, not " + std::to_string(r.bits);
    else if (r.samples == 0)
        error = "a capture needs at least one sample";
    else if (uint64_t{r.samples} * static_cast<uint64_t>(r.channels) > UINT32_MAX)
        error = std::to_string(r.samples) + " samples x " + std::to_string(r.channels) +
                " channels is beyond what one capture can hold";
    else if (!(r.timeout_s > 0))
        error = "the time-out must be positive";
    else
        return true;
    return false;
}

// The lane count is derived once and feeds the octets per frame, the lane entry and the lane
// mapping, which must agree. For 20-bit samples numberofbits says 20 while jesdipcore_n stays at
// 16, the size of the words on the link. The request's own session entries are handed to
// session_lists together with these.
void adc_session_lists(const CaptureRequest& r, std::string& names, std::string& values) {
    const int lanes = link_lanes(r.channels);
    std::vector<SessionEntry> entries = {
        {"numberofchannels", std::to_string(r.channels)},
        {"channelpattern", channel_pattern_text(r.channels)},
        {"numberofbits", std::to_string(r.bits)},
        {"bitpacking", bit_packed(r.bits) ? "1" : "0"},
        {"jesdipcore_f", std::to_string(octets_per_frame(r.channels, lanes))},
        {"jesdipcore_k", "10"},
        {"jesdipcore_l", std::to_string(lanes)},
        {"jesdipcore_m", std::to_string(r.channels)},
        {"jesdipcore_n", std::to_string(std::min(r.bits, kWordBits))},
        {"jesdipcore_ntotal", "16"},
        {"jesdipcore_s", "1"},
        {"jesdipcore_lanesync", "1"},
        {"jesdipcore_subclass", "1"},
        {"jesdipcore_jesdv", "1"},
        {"transceivermode", "1"},
        {"lanemapping", identity_lane_mapping(lanes)},
    };
    if (bit_packed(r.bits)) entries.push_back({"bitpackingchannelpattern", bit_packing_text(r.channels, r.bits)});
    session_lists(entries, r.session, names, values);
}

std::string virtual_tones_source(const CaptureRequest& r, std::span<const VirtualTone> tones) {
    std::string d = "tones:bits=" + std::to_string(r.bits) +
                    (r.code == CodeFormat::twos ? ";format=twos" : ";format=offset");
    d += bit_packed(r.bits) ? ";packing=" + bit_packing_text(r.channels, r.bits)
                            : ";pattern=" + channel_pattern_text(r.channels);
    char text[128];
    for (size_t c = 0; c < tones.size(); ++c) {
        // 17 significant digits let a double be read back exactly. Each number takes at most 24
        // characters, so an entry fits the buffer.
        std::snprintf(text, sizeof text, ";ch%zu=%.17g/%.17g/%.17g", c + 1, tones[c].frequency, tones[c].amplitude,
                      tones[c].noise);
        d += text;
    }
    return d;
}

// Bits above the sample width are dropped first. With 14 bits half is 8192: offset code 0 becomes
// -8192 and 16383 becomes 8191, while two's complement 16383 becomes 16383 - 16384 = -1. The
// arithmetic is 64-bit because at 32 bits half is 2^31, beyond int32_t. The width must be at least
// 1 for the shift.
int32_t converter_value(uint32_t code, int bits, CodeFormat format) {
    const uint64_t mask = bits >= 32 ? 0xFFFFFFFFull : (uint64_t{1} << bits) - 1;
    const int64_t half = int64_t{1} << (bits - 1);
    const int64_t c = static_cast<int64_t>(code & mask);
    if (format == CodeFormat::offset) return static_cast<int32_t>(c - half);
    return static_cast<int32_t>(c >= half ? c - 2 * half : c);
}

namespace {

using Clock = std::chrono::steady_clock;

// Codes of at most 16 bits turned into their values where they lie, as
// converter_value does, in one loop per format that the compiler vectorises:
// a capture's samples go through here once each.
void narrow_values_in_place(uint16_t* codes, size_t n, int bits, CodeFormat format) {
    const auto mask = static_cast<uint16_t>((1u << bits) - 1);
    const auto half = static_cast<uint16_t>(1u << (bits - 1));
    if (format == CodeFormat::offset) {
        for (size_t i = 0; i < n; ++i) codes[i] = static_cast<uint16_t>((codes[i] & mask) - half);
    } else {
        // The top bit of the N-bit code is its sign: extended by the same subtraction.
        for (size_t i = 0; i < n; ++i) {
            const auto c = static_cast<uint16_t>(codes[i] & mask);
            codes[i] = static_cast<uint16_t>(((c ^ half) - half));
        }
    }
}

struct Deadline {
    Clock::time_point end;
    bool passed() const { return Clock::now() >= end; }
    uint32_t remaining_ms() const {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        // A deadline already passed gives 1 ms, since a negative remainder would turn into a huge
        // unsigned time-out.
        return static_cast<uint32_t>(std::clamp<int64_t>(left, 1, UINT32_MAX));
    }
};

// Stops the running operation where the library exports a stop, and returns the original status so
// callers can return the result directly; the stop's own result is not kept.
int32_t fail(const BoardLibrary& library, int32_t status, const std::string& step, std::string& error) {
    error = step + ": " + status_text(status);
    if (library.stop) library.stop();
    return status;
}

int32_t wait_for_trigger(const BoardLibrary& library, const Deadline& deadline, std::string& error) {
    for (;;) {
        int32_t busy = 0;
        if (const int32_t s = library.check_busy(&busy); s != KAVREL_OK)
            return fail(library, s, "trigger poll", error);
        // Tested before the deadline, so at least one poll is made and a trigger seen in the last
        // poll still counts. Other busy values mean keep waiting.
        if (busy == kTriggerSeen) return KAVREL_OK;
        if (deadline.passed()) {
            error = "no trigger before the time-out: " + status_text(KAVREL_CAPTURE_TIMEOUT);
            if (library.stop) library.stop();
            return KAVREL_CAPTURE_TIMEOUT;
        }
        std::this_thread::sleep_for(kTriggerPollPause);
    }
}

}  // namespace

int32_t run_capture(const BoardLibrary& library, const CaptureRequest& r, const CaptureAllocator& allocate,
                    const CaptureProgress& progress, std::string& error) {
    if (!check_capture_request(r, error)) return KAVREL_BEYOND_LIMITS;
    if (library.read_to_memory == nullptr || library.start_capture == nullptr) {
        error = "the earlier board's library has no readback into memory: captures need a revision-D board";
        return KAVREL_NO_BOARD;
    }
    const bool wide = bit_packed(r.bits);
    const Deadline deadline{Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                               std::chrono::duration<double>(r.timeout_s))};

    std::string names, values;
    adc_session_lists(r, names, values);
    if (const int32_t s = library.init_adc(names.data(), values.data()); s != KAVREL_OK)
        return fail(library, s, "ADC session", error);
    if (const int32_t s = library.configure_adc(&r.rate_hz); s != KAVREL_OK)
        return fail(library, s, "ADC session configuration", error);

    const uint32_t total = r.samples * static_cast<uint32_t>(r.channels);
    const int32_t mode = trigger_mode(r.trigger);
    if (const int32_t s = library.start_capture(total, nullptr, mode, 0); s != KAVREL_OK)
        return fail(library, s, "capture start", error);
    if (r.trigger == TriggerSource::software) {
        const int32_t ignored = 0;
        if (const int32_t s = library.software_trigger(kIgnoredConfigWord, &ignored); s != KAVREL_OK)
            return fail(library, s, "software trigger", error);
    }
    if (r.trigger != TriggerSource::immediate)
        if (const int32_t s = wait_for_trigger(library, deadline, error); s != KAVREL_OK) return s;

    CaptureTarget target;
    try {
        target = allocate();
    } catch (const std::bad_alloc&) {
        target = {};
    }
    if (wide ? target.wide == nullptr : target.narrow == nullptr) {
        error = "no memory for " + std::to_string(r.channels) + " x " + std::to_string(r.samples) + " samples";
        if (library.stop) library.stop();
        return KAVREL_BEYOND_LIMITS;
    }
    // Each readback call writes channel c's samples at `dest + c * stride`.
    // The library delivers a channel's share rounded to an even count: for an
    // even count, dest at the next free column of the target's rows puts the
    // samples in place (no second copy) and the codes are converted where they
    // are; an odd count goes through a staging area one sample wider per row.
    const size_t entries_per_sample = wide ? 2 : 1;
    const bool in_place = r.samples % 2 == 0;
    const size_t stride = (size_t{r.samples} + (in_place ? 0 : 1)) * entries_per_sample;
    if (stride > static_cast<size_t>(INT32_MAX)) {
        error = "a channel of " + std::to_string(r.samples) + " samples is beyond what one readback addresses";
        if (library.stop) library.stop();
        return KAVREL_BEYOND_LIMITS;
    }
    std::vector<uint16_t> staging(in_place ? 0 : stride * static_cast<size_t>(r.channels));
    uint16_t* const rows = !in_place ? staging.data()
                           : wide    ? reinterpret_cast<uint16_t*>(target.wide)
                                     : reinterpret_cast<uint16_t*>(target.narrow);
    const std::vector<int32_t> pattern = [&] {
        std::vector<int32_t> p(static_cast<size_t>(r.channels));
        std::iota(p.begin(), p.end(), 1);
        return p;
    }();

    uint32_t delivered_total = 0;
    size_t filled = 0;  // samples per channel so far
    int32_t more = 1;
    while (more == 1) {
        int32_t kept = 0, legacy = 0, open_failure = 0;
        const uint32_t before = delivered_total;
        const int32_t s = library.read_to_memory(
            "", nullptr, nullptr, nullptr, pattern.data(), static_cast<int32_t>(pattern.size()), nullptr, nullptr, 0,
            deadline.remaining_ms(), &kept, &delivered_total, &legacy, &open_failure, &more, 0,
            rows + filled * entries_per_sample, static_cast<int32_t>(stride));
        if (s != KAVREL_OK) return fail(library, s, "readback", error);
        const size_t this_call = (delivered_total - before) / static_cast<uint32_t>(r.channels);
        const size_t take = std::min<size_t>(this_call, r.samples - filled);
        for (size_t c = 0; c < static_cast<size_t>(r.channels); ++c) {
            uint16_t* codes = rows + c * stride + filled * entries_per_sample;
            const size_t at = c * r.samples + filled;
            if (wide) {
                // Each code is read before its value is stored over it (in place).
                for (size_t i = 0; i < take; ++i) {
                    const uint32_t code = codes[2 * i] | uint32_t{codes[2 * i + 1]} << 16;
                    target.wide[at + i] = converter_value(code, r.bits, r.code);
                }
            } else if (in_place) {
                narrow_values_in_place(codes, take, r.bits, r.code);
            } else {
                for (size_t i = 0; i < take; ++i)
                    target.narrow[at + i] = static_cast<int16_t>(converter_value(codes[i], r.bits, r.code));
            }
        }
        filled += take;
        if (progress) progress(static_cast<double>(filled) / r.samples);
    }
    if (filled < r.samples) {
        error = "readback delivered " + std::to_string(filled) + " of " + std::to_string(r.samples) +
                " samples per channel";
        if (library.stop) library.stop();
        return KAVREL_BEYOND_LIMITS;
    }
    return KAVREL_OK;
}

}  // namespace kavrel::tool
