#include "brdctl/jtag/configuration.h"

#include <cstdio>

#include "brdctl/core/exports.h"
#include "common/file_handle.h"
#include "brdctl/core/ftdi_port.h"
#include "brdctl/jtag/chain.h"
#include "brdctl/jtag/jtag_state.h"
#include "brdctl/jtag/program.h"
#include "brdctl/jtag/tap.h"
#include "common/file_handle.h"

namespace kavrel::brdctl {

namespace {

constexpr UCHAR kDataPathMask = 0xFF;
constexpr uint8_t kPulseLow = 0x7F;  // pin 7 low
constexpr uint8_t kPulseHigh = 0xFF;

// One device, up to three attempts; 0 once its done bit reads 1.
[[nodiscard]] int32_t configure_device(Jtag& j, int32_t d, const char* path) {
    const int32_t n = j.state.device_count;
    for (int a = 0; a < kJtagAttempts; ++a) {
        if (a == 0)
            std::printf("Info: Configuration setup device #%d\n", d);
        else
            std::printf("Info: Configuration setup device #%d (Retry# %d)\n", d, a);
        {
            const FileHandle file = open_input_file(path);
            if (!file) {
                std::fprintf(stderr, "Error: Could not open programming file #%d: \"%s\"\n", d, path);
                return KAVREL_JTAG_FILE_ERROR;
            }
            std::printf("Info: Programming file #%d: \"%s\" opened...\n", d, path);
            j.state.pin_failure = 0;
            jtag_program_device(j, d, file.get(), chain_device(j.state, d).idcode);
        }  // closed before the start-up
        if (d == n)
            for (int32_t k = 1; k <= n; ++k) jtag_startup(j, k);
        // An attempt whose pin bytes did not all arrive is not trusted, even
        // when its done bit reads 1.
        if (jtag_check_status(j, d) == 0 && j.state.pin_failure == 0) {
            std::printf("Info: Configuration of device #%d successful...\n", d);
            return KAVREL_OK;
        }
        std::printf("Warning: Configuration of device #%d NOT successful!\n", d);
    }
    return KAVREL_JTAG_CONFIG_FAILED;
}

void close_bridge_port(FT_HANDLE handle) {
    if (FT_SetBitMode(handle, kJtagDirectionMask, FT_BITMODE_RESET) != FT_OK)
        std::printf("Error: Bit Bang Mode Reset!");
    FT_SetBitMode(handle, 0, FT_BITMODE_RESET);
    FT_Close(handle);
}

// Opens the port again by the serial number the listing shows at its index
// and sets it up for the data path. A port that cannot be reopened keeps its
// handle as the current bridge (the handle stays the port's and opens it
// again on its next use), so a plain retry works.
[[nodiscard]] int32_t reopen_bridge_port(Context& ctx) {
    DWORD flags = 0, type = 0, id = 0, location = 0;
    char serial[FT_SERIAL_NUMBER_SIZE] = {}, description[FT_DESCRIPTION_SIZE] = {};
    FT_HANDLE handle = 0;
    FT_STATUS s = FT_GetDeviceInfoDetail(static_cast<DWORD>(ctx.current_bridge_index), &flags, &type, &id,
                                         &location, serial, description, &handle);
    if (s == FT_OK) s = FT_OpenEx(serial, FT_OPEN_BY_SERIAL_NUMBER, &handle);
    if (s != FT_OK) return static_cast<int32_t>(s);
    ctx.current_bridge_handle = static_cast<int32_t>(handle);
    if (BoardRecord* board = ctx.current()) board->ftdi_handle[kBridgePort] = handle;
    if (const FT_STATUS setup = fast_sync_bitbang_setup(handle, kDataPathMask); setup != FT_OK)
        return static_cast<int32_t>(setup);
    for (const uint8_t* pulse : {&kPulseLow, &kPulseHigh}) {
        DWORD written = 0;
        if (const FT_STATUS w = FT_Write(handle, pulse, 1, &written); w != FT_OK) return static_cast<int32_t>(w);
        if (written != 1) return KAVREL_SHORT_WRITE;
    }
    return KAVREL_FIRMWARE_LOADED;
}

}  // namespace

int32_t configure_chain(Jtag& j, const char* name, const char* path) {
    build_single_device_chain(j.state, name);
    jtag_lookup_device(j);
    const int32_t n = j.state.device_count;
    for (int32_t d = 1; d <= n; ++d) {
        if (chain_device(j.state, d).ir_length == 0) return KAVREL_JTAG_NO_IR_LENGTH;
        std::printf("dev count %d", n);
    }
    j.state.pin_failure = 0;
    const bool mismatch = jtag_verify_chain(j) == 1;
    if (j.state.pin_failure != 0) return j.state.pin_failure;
    if (mismatch) return KAVREL_JTAG_CHAIN_MISMATCH;
    for (int32_t d = 1; d <= n; ++d) {
        if (chain_device(j.state, d).action != 'P') continue;
        if (const int32_t s = configure_device(j, d, path); s != KAVREL_OK) return s;
    }
    return KAVREL_OK;
}

int32_t load_firmware_over_jtag(Context& ctx, const char* path) {
    if (ctx.current_bridge_handle == kNoBridge) return KAVREL_NO_BOARD;
    const auto handle = static_cast<FT_HANDLE>(ctx.current_bridge_handle);
    if (const FT_STATUS s = FT_SetBitMode(handle, kJtagDirectionMask, FT_BITMODE_ASYNC_BITBANG); s != FT_OK)
        return static_cast<int32_t>(s);
    FtdiJtagPins pins(handle);
    Jtag j{jtag_state(), pins};
    if (const int32_t s = configure_chain(j, kJtagExpectedDevice, path); s != KAVREL_OK) return s;
    close_bridge_port(handle);
    return reopen_bridge_port(ctx);
}

}  // namespace kavrel::brdctl

using namespace kavrel::brdctl;

extern "C" {

int32_t KAVREL72BrdCtrl_Load_Firmware(const char* path) {
    if (!path) return KAVREL_BEYOND_LIMITS;
    return guarded([&] { return load_firmware_over_jtag(context(), path); });
}

}  // extern "C"
