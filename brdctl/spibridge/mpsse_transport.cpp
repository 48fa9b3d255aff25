#include "brdctl/spibridge/mpsse_transport.h"

#include <algorithm>
#include <chrono>
#include <span>
#include <thread>

#include "brdctl/core/ftdi_port.h"
#include "kavrel/brdctl.h"

namespace kavrel::brdctl {

namespace {

constexpr uint32_t kAnswerTimeoutMs = 10000;
constexpr int kTrailingPulses = 7;

// Low pin byte with the directions of the SPI port: bit 0 clock, bit 3 the
// select line.
constexpr uint8_t kSelectedClockLow[] = {0x80, 0xF6, 0xFB};
constexpr uint8_t kSelectedClockHigh[] = {0x80, 0xF7, 0xFB};
constexpr uint8_t kClockBytesOut = 0x11;  // most significant bit first, no read
// 0xFCFF + 1 = 64768 bytes clocked in, then sent at once.
constexpr uint8_t kClockAnswerIn[] = {0x24, 0xFF, 0xFC};
constexpr uint8_t kSendImmediate[] = {0x87};

static_assert(kMpsseAnswerBytes == 0xFCFF + 1);
static_assert(kMpsseAnswerBytes <= kBitbangBufferSize);

int32_t clock_pulse(FT_HANDLE handle) {
    if (const int32_t s = write_all(handle, kSelectedClockHigh); s != KAVREL_OK) return s;
    return write_all(handle, kSelectedClockLow);
}

}  // namespace

int32_t MpsseSpiTransport::exchange(std::span<const uint8_t> request, size_t receive_bytes,
                                    std::span<uint8_t>& received) {
    if (!fits(request.size(), receive_bytes)) return KAVREL_BEYOND_LIMITS;
    const auto last = static_cast<uint16_t>(request.size() - 1);
    const uint8_t header[] = {kSelectedClockLow[0], kSelectedClockLow[1], kSelectedClockLow[2], kClockBytesOut,
                              static_cast<uint8_t>(last), static_cast<uint8_t>(last >> 8)};
    if (const int32_t s = write_all(handle_, header); s != KAVREL_OK) return s;
    if (const int32_t s = write_all(handle_, request); s != KAVREL_OK) return s;
    if (const int32_t s = clock_pulse(handle_); s != KAVREL_OK) return s;
    if (const int32_t s = write_all(handle_, kClockAnswerIn); s != KAVREL_OK) return s;
    if (const int32_t s = write_all(handle_, kSendImmediate); s != KAVREL_OK) return s;

    const std::span<uint8_t> answer{ctx_.bitbang, kMpsseAnswerBytes};
    if (const int32_t s = read_exactly(handle_, answer, kAnswerTimeoutMs); s != KAVREL_OK) return s;
    // They complete the bridge's last byte, so the next exchange starts on a
    // byte boundary.
    for (int i = 0; i < kTrailingPulses; ++i)
        if (const int32_t s = clock_pulse(handle_); s != KAVREL_OK) return s;
    received = answer.first(std::min(receive_bytes, answer.size()));
    return KAVREL_OK;
}

namespace {

constexpr uint8_t kAllPinsHigh[] = {0x80, 0xFF, kSpiPortDirections};
constexpr uint8_t kFullSpeedClock[] = {0x8A, 0x86, 0x00, 0x00};  // no divide-by-5, divisor 0
constexpr uint8_t kLoopbackOff[] = {0x85};
constexpr auto kCommandPause = std::chrono::milliseconds(1);
constexpr auto kSettlePause = std::chrono::milliseconds(10);

}  // namespace

int32_t restore_bitbang(FT_HANDLE handle) {
    return static_cast<int32_t>(fast_sync_bitbang_setup(handle, kSpiPortDirections));
}

int32_t set_up_mpsse(FT_HANDLE handle) {
    FT_STATUS s = standard_ftdi_init(handle);
    if (s == FT_OK) s = FT_SetBitMode(handle, kSpiPortDirections, FT_BITMODE_MPSSE);
    if (s != FT_OK) return static_cast<int32_t>(s);
    // Every command must arrive whole, or the engine reads what follows as
    // part of it.
    for (const std::span<const uint8_t> command : {std::span<const uint8_t>(kAllPinsHigh),
                                                   std::span<const uint8_t>(kFullSpeedClock),
                                                   std::span<const uint8_t>(kLoopbackOff)}) {
        if (const int32_t r = write_all(handle, command); r != KAVREL_OK) return r;
        std::this_thread::sleep_for(kCommandPause);
    }
    std::this_thread::sleep_for(kSettlePause);
    return KAVREL_OK;
}

}  // namespace kavrel::brdctl
