/*
 * Switches an already open port between bit-bang and the serial engine, with the same pin
 * directions in both. Neither function closes the handle when a step fails; that stays with the
 * caller.
 */
#include "brdctl/spibridge/port_modes.h"

#include <chrono>
#include <span>
#include <thread>

#include "brdctl/core/ftdi_init.h"
#include "brdctl/core/ftdi_write.h"
#include "kavrel/brdctl.h"

namespace kavrel::brdctl {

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
    // The engine has to be on before the commands below are written, as only then are the bytes
    // taken as commands.
    if (s == FT_OK) s = FT_SetBitMode(handle, kSpiPortDirections, FT_BITMODE_MPSSE);
    if (s != FT_OK) return static_cast<int32_t>(s);
    // Every command must arrive whole, or the engine reads what follows as
    // part of it.
    for (const std::span<const uint8_t> command : {std::span<const uint8_t>(kAllPinsHigh),
                                                   std::span<const uint8_t>(kFullSpeedClock),
                                                   std::span<const uint8_t>(kLoopbackOff)}) {
        // Stopping here leaves the engine on with the later commands unsent, so the port is not
        // ready for an exchange.
        if (const int32_t r = write_all(handle, command); r != KAVREL_OK) return r;
        std::this_thread::sleep_for(kCommandPause);
    }
    // Comes on top of the pause after each of the three commands, so a successful set-up waits at
    // least 3 * 1 + 10 = 13 ms.
    std::this_thread::sleep_for(kSettlePause);
    return KAVREL_OK;
}

}  // namespace kavrel::brdctl
