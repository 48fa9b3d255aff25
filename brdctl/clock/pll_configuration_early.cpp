// The earlier board's clock configuration: the caller's table goes to the
// clock block over the SPI bridge. There is no fabric PLL counter, output
// swing or transceiver streaming on this board, and no reference-clock
// measurement.
#include <chrono>
#include <thread>

#include "brdctl/core/context.h"
#include "brdctl/core/exports.h"
#include "brdctl/spibridge/bus_transaction.h"

namespace kavrel::brdctl {

namespace {

constexpr uint32_t kClockTableAddress = 0x801100;
constexpr int32_t kMaxTableWords = 500;
constexpr int32_t kReady = 1;
constexpr int kReadyWaits = 10;  // 2 s in all, without looking again
constexpr auto kReadyWait = std::chrono::milliseconds(200);

bool known_mode(int32_t mode) { return mode >= 1 && mode <= 3; }

int32_t configure_clock(Context& ctx, int32_t mode, const int32_t* table, int32_t count, int32_t ready) {
    if (ready != kReady)
        for (int i = 0; i < kReadyWaits; ++i) std::this_thread::sleep_for(kReadyWait);
    uint8_t bytes[2 * kMaxTableWords];
    for (int32_t i = 0; i < count; ++i) {
        bytes[2 * i] = static_cast<uint8_t>(table[i]);
        bytes[2 * i + 1] = static_cast<uint8_t>(table[i] >> 8);
    }
    const BoardRecord* board = ctx.current();
    if (!board) return KAVREL_NO_BOARD;
    const AvalonTransaction t{kAvalonWrite, kClockTableAddress, static_cast<uint16_t>(2 * count)};
    if (const int32_t s = bus_transaction(ctx, *board, t, {bytes, 2 * static_cast<size_t>(count)}, {}); s != KAVREL_OK)
        return s;
    return known_mode(mode) ? KAVREL_OK : KAVREL_BAD_PLL_MODE;
}

}  // namespace

}  // namespace kavrel::brdctl

using namespace kavrel::brdctl;

extern "C" {

int32_t KAVREL72BrdCtrl_Configure_PLL(int32_t mode, const int32_t* table, int32_t word_count, int32_t ready) {
    if (word_count < 0 || word_count > kMaxTableWords || (word_count > 0 && !table)) return KAVREL_BEYOND_LIMITS;
    return guarded([&] { return configure_clock(context(), mode, table, word_count, ready); });
}

int32_t KAVREL72BrdCtrl_Reference_Clock_Frequency(uint64_t* measurement) {
    if (!measurement) return KAVREL_BEYOND_LIMITS;
    *measurement = 0;
    return KAVREL_OK;
}

}  // extern "C"
