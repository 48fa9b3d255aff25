/*
 * Moves bytes through an FTDI port and builds the bit-bang exchange on top of that. An exchange
 * encodes the data into the context's shared buffer, writes the frame, reads the same number of
 * bytes back over it and decodes them. This relies on synchronous bit-bang, where each byte
 * clocked out returns one sampled byte, so the port must be in that mode first. Driver errors are
 * passed on as their own status values, while short transfers and time-outs get library codes.
 */
#include "brdctl/core/ftdi_port.h"

#include <algorithm>
#include <chrono>

#include "brdctl/core/bitbang_frame.h"
#include "brdctl/core/process_clock.h"
#include "kavrel/brdctl.h"

namespace kavrel::brdctl {

namespace {
constexpr DWORD kTransferSize = 65536;
constexpr DWORD kReadTimeoutMs = 2000;
constexpr DWORD kWriteTimeoutMs = 1000;
constexpr UCHAR kLatencyMs = 16;
constexpr UCHAR kFastLatencyMs = 2;
constexpr DWORD kBitbangBaudRate = 8000000;
}  // namespace

FT_STATUS standard_ftdi_init(FT_HANDLE handle) {
    DWORD no_event = 0;
    FT_STATUS s = FT_ResetDevice(handle);
    if (s == FT_OK) s = FT_SetUSBParameters(handle, kTransferSize, kTransferSize);
    if (s == FT_OK) s = FT_SetEventNotification(handle, 0, &no_event);
    if (s == FT_OK) s = FT_SetChars(handle, 0, 0, 0, 0);
    if (s == FT_OK) s = FT_SetTimeouts(handle, kReadTimeoutMs, kWriteTimeoutMs);
    if (s == FT_OK) s = FT_SetLatencyTimer(handle, kLatencyMs);
    if (s == FT_OK) s = FT_Purge(handle, FT_PURGE_RX | FT_PURGE_TX);
    return s;
}

FT_STATUS fast_sync_bitbang_setup(FT_HANDLE handle, UCHAR direction_mask) {
    FT_STATUS s = standard_ftdi_init(handle);
    if (s == FT_OK) s = FT_SetLatencyTimer(handle, kFastLatencyMs);
    if (s == FT_OK) s = FT_SetBitMode(handle, direction_mask, FT_BITMODE_RESET);
    if (s == FT_OK) s = FT_SetBitMode(handle, direction_mask, FT_BITMODE_SYNC_BITBANG);
    if (s == FT_OK) s = FT_SetBaudRate(handle, kBitbangBaudRate);
    return s;
}

// The byte count is checked before the status, so a failed write that moved too little reports
// KAVREL_SHORT_WRITE and the driver's own status is seen only when the count is right.
int32_t write_all(FT_HANDLE handle, std::span<const uint8_t> bytes) {
    DWORD written = 0;
    const FT_STATUS s = FT_Write(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written);
    if (written != bytes.size()) return KAVREL_SHORT_WRITE;
    return static_cast<int32_t>(s);
}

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

// Reads in two phases under one stopwatch: large requests are drained as data arrives, then the
// tail is awaited in the queue and fetched with one read. For 150000 bytes, reads of 60000 and
// 40000 leave 50000, which is no longer above 65536, so the second phase takes over.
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
        // Running out of time here does not fail yet: the second phase still succeeds if
        // everything that remains is already queued.
        if (watch.expired()) break;
        if (queued == 0) pause_between_polls();
    }

    const auto rest = static_cast<DWORD>(out.size() - done);
    DWORD got = 0;
    for (;;) {
        if (const FT_STATUS s = FT_GetQueueStatus(handle, &queued); s != FT_OK) return static_cast<int32_t>(s);
        if (queued >= rest) break;
        if (watch.expired()) {
            // Takes what has arrived, up to the remainder, out of the queue. The result stays a
            // time-out even if this read happens to complete the request.
            const FT_STATUS s = FT_Read(handle, out.data() + done, rest, &got);
            return s != FT_OK ? static_cast<int32_t>(s) : KAVREL_READ_TIMEOUT;
        }
        pause_between_polls();
    }
    if (const FT_STATUS s = FT_Read(handle, out.data() + done, rest, &got); s != FT_OK) return static_cast<int32_t>(s);
    return got < rest ? KAVREL_SHORT_READ : KAVREL_OK;
}

int32_t bitbang_exchange(Context& ctx, FT_HANDLE handle, std::span<const uint8_t> tx, uint32_t timeout_ms,
                         std::span<uint8_t> rx) {
    if (tx.size() > kMaxFrameDataBytes || rx.size() != tx.size()) return KAVREL_BEYOND_LIMITS;
    // One buffer serves both directions, which works because the write has finished before the
    // read overwrites it. `rx` is filled only after a complete read, so a failed exchange leaves
    // it untouched.
    const std::span<uint8_t> frame{ctx.bitbang, frame_length(tx.size())};
    encode_frame(tx, ctx.side_channel_select, frame);

    if (const int32_t s = write_all(handle, frame); s != KAVREL_OK) return s;
    if (const int32_t r = read_exactly(handle, frame, timeout_ms); r != KAVREL_OK) return r;
    decode_frame(frame, rx);
    return KAVREL_OK;
}

}  // namespace kavrel::brdctl
