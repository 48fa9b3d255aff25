#include "brdctl/core/timed_read.h"

#include <algorithm>
#include <chrono>

#include "brdctl/core/process_clock.h"
#include "kavrel/brdctl.h"

namespace kavrel::brdctl {

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kBulkPhaseAbove = 65536;

class Stopwatch {
public:
    explicit Stopwatch(uint32_t limit_ms) : start_(Clock::now()), limit_(limit_ms) {}
    bool expired() const { return Clock::now() - start_ > limit_; }

private:
    Clock::time_point start_;
    std::chrono::milliseconds limit_;
};

}  // namespace

int32_t read_exactly(FT_HANDLE handle, std::span<uint8_t> out, uint32_t timeout_ms) {
    DWORD queued = 0;
    if (const FT_STATUS s = FT_GetQueueStatus(handle, &queued); s != FT_OK) return static_cast<int32_t>(s);
    const Stopwatch watch(timeout_ms);

    size_t done = 0;
    while (out.size() - done > kBulkPhaseAbove) {
        // Never more than remains: bytes left in the queue from before must
        // not run past the caller's buffer.
        const auto want = static_cast<DWORD>(std::min<size_t>(queued, out.size() - done));
        DWORD got = 0;
        if (want > 0)
            if (const FT_STATUS s = FT_Read(handle, out.data() + done, want, &got); s != FT_OK)
                return static_cast<int32_t>(s);
        done += std::min(got, want);
        queued = 0;
        if (const FT_STATUS s = FT_GetQueueStatus(handle, &queued); s != FT_OK) return static_cast<int32_t>(s);
        if (watch.expired()) break;
        if (queued == 0) pause_between_polls();
    }

    const auto rest = static_cast<DWORD>(out.size() - done);
    DWORD got = 0;
    for (;;) {
        if (const FT_STATUS s = FT_GetQueueStatus(handle, &queued); s != FT_OK) return static_cast<int32_t>(s);
        if (queued >= rest) break;
        if (watch.expired()) {
            const FT_STATUS s = FT_Read(handle, out.data() + done, rest, &got);
            return s != FT_OK ? static_cast<int32_t>(s) : KAVREL_READ_TIMEOUT;
        }
        pause_between_polls();
    }
    if (const FT_STATUS s = FT_Read(handle, out.data() + done, rest, &got); s != FT_OK) return static_cast<int32_t>(s);
    return got < rest ? KAVREL_SHORT_READ : KAVREL_OK;
}

}  // namespace kavrel::brdctl
