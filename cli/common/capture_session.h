// An ADC capture from a few options: the session lists built from them (the
// board library's key names), a caller's own list applied on top, then
// configure, start, trigger and read back into the caller's memory as the
// converter's values, sign-extended. The same function serves the kavrel
// tool and the Python module.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "cli/common/board_library.h"

namespace kavrel::tool {

enum class CodeFormat { offset, twos };
enum class TriggerSource { software, hardware, immediate };

inline constexpr int kMaxChannels = 32;  // what the readback takes
inline constexpr int kMinBits = 1;
inline constexpr int kMaxBits = 32;

// One extra session entry: a board-library key (or a caption the library
// turns into one) and its value text.
struct SessionEntry {
    std::string name;
    std::string value;
};

struct CaptureRequest {
    uint32_t samples = 65536;  // per channel
    int channels = 1;
    int bits = 16;             // converter resolution; above 16 the samples are 32-bit
    CodeFormat code = CodeFormat::offset;
    TriggerSource trigger = TriggerSource::software;
    double rate_hz = 245760000.0;
    double timeout_s = 10.0;   // for the trigger and the capture together
    std::vector<SessionEntry> session;  // applied after the built entries
};

// Reads a session file: one "name = value" entry a line; blank lines and
// lines starting with '#' are skipped. False with `error` naming the line
// that does not parse.
bool read_session_file(const std::string& path, std::vector<SessionEntry>& entries, std::string& error);

// Checks the request's own limits (channels 1..32, bits 1..32, samples above
// 0, the total within 32 bits); the DDR limit is the library's to report.
bool check_capture_request(const CaptureRequest& request, std::string& error);

// The ADC session the request builds, as the library's two lists (entries
// separated by line feeds), the caller's entries last.
void adc_session_lists(const CaptureRequest& request, std::string& names, std::string& values);

// Word layout (up to 16 bits): one slot per channel and row. Above 16 bits:
// bit packing, each sample in a 32-bit field, most significant bits first.
std::string channel_pattern_text(int channels);
std::string bit_packing_text(int channels, int bits);
bool bit_packed(int bits);

// One tone of a virtual capture source: frequency in cycles per sample,
// amplitude and noise RMS as fractions of full scale.
struct VirtualTone {
    double frequency = 0;
    double amplitude = 0;
    double noise = 0;
};

// The virtual board's source description that delivers these tones in the
// request's layout, resolution and code format.
std::string virtual_tones_source(const CaptureRequest& request, std::span<const VirtualTone> tones);

// Where the samples go: channels x samples values in C order, int16_t for
// up to 16 bits, int32_t above.
struct CaptureTarget {
    int16_t* narrow = nullptr;
    int32_t* wide = nullptr;
};

// Fraction of the capture done (0..1), called between board calls.
using CaptureProgress = std::function<void(double)>;

// Asked for the target once the board took the capture (so a capture the
// DDR cannot hold is refused before its memory is taken).
using CaptureAllocator = std::function<CaptureTarget()>;

// Runs the capture on the current board of `library`. Returns 0 or the
// failing status, with `error` saying which step failed. On a failure the
// board's current operation is stopped, so the next capture starts clean.
int32_t run_capture(const BoardLibrary& library, const CaptureRequest& request, const CaptureAllocator& allocate,
                    const CaptureProgress& progress, std::string& error);

// The signed value of an N-bit code.
int32_t converter_value(uint32_t code, int bits, CodeFormat format);

}  // namespace kavrel::tool
