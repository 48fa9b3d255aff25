// The baseline of the Python capture benchmark: the same capture on a
// virtual board (session, start, software trigger, readback) made with the
// board library's own calls from C++, each readback cycle delivered straight
// into the caller's buffer, as a C program would do it. Each capture goes into
// new memory, as each Board.capture returns a new array. Prints the fastest
// of `repeats` captures in seconds.
//
//   capture_readback_baseline SAMPLES CHANNELS REPEATS
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "cli/common/board_access.h"
#include "cli/common/capture_session.h"
#include "kavrel/emu.h"

namespace {

using namespace kavrel::tool;

constexpr int32_t kTriggerSeen = 8;
constexpr int32_t kSoftwareTrigger = 2;
constexpr int32_t kIgnoredConfigWord = 132;

int32_t capture_once(const BoardLibrary& lib, const CaptureRequest& r, uint16_t* buffer, size_t stride) {
    std::string names, values;
    adc_session_lists(r, names, values);
    if (const int32_t s = lib.init_adc(names.data(), values.data())) return s;
    if (const int32_t s = lib.configure_adc(&r.rate_hz)) return s;
    if (const int32_t s = lib.start_capture(r.samples * static_cast<uint32_t>(r.channels), nullptr, kSoftwareTrigger, 0))
        return s;
    const int32_t ignored = 0;
    if (const int32_t s = lib.software_trigger(kIgnoredConfigWord, &ignored)) return s;
    for (int32_t busy = 0; busy != kTriggerSeen;)
        if (const int32_t s = lib.check_busy(&busy)) return s;
    std::vector<int32_t> pattern;
    for (int c = 1; c <= r.channels; ++c) pattern.push_back(c);
    uint32_t delivered = 0;
    size_t filled = 0;
    for (int32_t more = 1; more == 1;) {
        int32_t kept = 0, legacy = 0, open_failure = 0;
        const uint32_t before = delivered;
        if (const int32_t s = lib.read_to_memory("", nullptr, nullptr, nullptr, pattern.data(),
                                                 static_cast<int32_t>(pattern.size()), nullptr, nullptr, 0, 10000,
                                                 &kept, &delivered, &legacy, &open_failure, &more, 0,
                                                 buffer + filled, static_cast<int32_t>(stride)))
            return s;
        filled += (delivered - before) / static_cast<uint32_t>(r.channels);
    }
    return filled >= r.samples ? 0 : -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s SAMPLES CHANNELS REPEATS\n", argv[0]);
        return 2;
    }
    CaptureRequest r;
    r.samples = static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 0));
    r.channels = std::atoi(argv[2]);
    const int repeats = std::atoi(argv[3]);

    const int board = kavrel_emu_plug("BENCHC01", 1);
    // The ramp costs the virtual board least, so the host's own work shows.
    kavrel_emu_set_source(board, "ramp");
    OpenBoard open;
    std::string error;
    if (const int32_t s = open_board("BENCHC01", open, error)) {
        std::fprintf(stderr, "open: %d %s\n", s, error.c_str());
        return 1;
    }
    // The library trims the last chunk to the capture's share: rows of
    // exactly `samples` hold every cycle.
    const size_t stride = r.samples;
    double best = 1e300;
    for (int i = 0; i < repeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const auto buffer = std::make_unique_for_overwrite<uint16_t[]>(stride * static_cast<size_t>(r.channels));
        if (const int32_t s = capture_once(*open.library, r, buffer.get(), stride)) {
            std::fprintf(stderr, "capture: status %d\n", s);
            return 1;
        }
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    close_board(open);
    std::printf("%.6f\n", best);
    return 0;
}
