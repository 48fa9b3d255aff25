// Board control of revision D: the register exports, FPGA firmware load,
// board reset, the family and firmware-version queries, and the two exports
// that do nothing.
#include "brdctl/core/context.h"
#include "brdctl/core/exports.h"
#include "brdctl/core/registers.h"
#include "kavrel/hostlink.h"

namespace kavrel::brdctl {

namespace {

constexpr uint32_t kBoardResetRegister = 0x02000000;
constexpr uint32_t kLedDebugRegister = 0x420010;

// Pulses the reset register, 1 and then 0; if the first write fails, the second is not tried.
int32_t reset_board(Context& ctx) {
    if (const int32_t s = write_register(kBoardResetRegister, 1); s != 0) return s;
    if (const int32_t s = write_register(kBoardResetRegister, 0); s != 0) return s;
    // A missing board is no error here, since the reset is already done; only the LED write is
    // skipped. That write follows the reset and depends on the ADC session's ipselection, not on
    // dac_ipselection.
    const BoardRecord* board = ctx.current();
    if (board && board->ipselection != 1 && board->leddebug == 1) return write_register(kLedDebugRegister, 1);
    return KAVREL_OK;
}

constexpr uint32_t kIdentificationRegister = 0x02000010;
constexpr uint8_t kNoVersion = 0xFF;

int32_t family_id(Context& ctx, uint8_t* family) {
    // Checked before the pointer, so a null pointer with no current board gives
    // KAVREL_NO_DAC_SESSION. The caller's byte is written only after a successful read.
    if (!ctx.current()) return KAVREL_NO_DAC_SESSION;
    if (!family) return KAVREL_BEYOND_LIMITS;
    uint32_t value = 0;
    if (const int32_t s = read_register(kIdentificationRegister, value); s != KAVREL_OK) return s;
    *family = static_cast<uint8_t>(value & 0xF);
    return KAVREL_OK;
}

int32_t firmware_version(Context& ctx, uint8_t& version) {
    // The device is opened afresh first; whether that worked shows in the read.
    Close_FX3();
    Initialize_FX3(ctx.fx3_device_index);
    // Set ahead of the early returns, so the caller finds 0xFF when no board is current or the
    // read fails.
    version = kNoVersion;
    if (!ctx.current()) return KAVREL_NO_DAC_SESSION;
    uint32_t value = 0;
    if (const int32_t s = read_register(kIdentificationRegister, value); s != KAVREL_OK) return s;
    // The shift drops the family bits and the cast keeps bits 4 to 11: 0x1A3 gives version 0x1A,
    // while family_id takes 3 from the same value. A zero field is reported as kNoVersion.
    const auto field = static_cast<uint8_t>(value >> 4);
    version = field == 0 ? kNoVersion : field;
    return KAVREL_OK;
}

}  // namespace

}  // namespace kavrel::brdctl

using namespace kavrel::brdctl;

extern "C" {

int32_t KAVREL72BrdCtrl_Read_Register_FX3(uint32_t address, uint32_t* value, int32_t byte_count) {
    if (!value) return KAVREL_BEYOND_LIMITS;
    return read_register(address, *value, byte_count);
}
int32_t KAVREL72BrdCtrl_Read_Register(uint32_t, uint32_t*, int32_t)
    KAVREL_EXPORT_ALIAS(KAVREL72BrdCtrl_Read_Register_FX3);

int32_t KAVREL72BrdCtrl_Write_Register_FX3(uint32_t address, uint32_t value, int32_t byte_count) {
    return write_register(address, value, byte_count);
}
int32_t KAVREL72BrdCtrl_Write_Register(uint32_t, uint32_t, int32_t)
    KAVREL_EXPORT_ALIAS(KAVREL72BrdCtrl_Write_Register_FX3);

// Success comes back as KAVREL_FIRMWARE_LOADED rather than KAVREL_OK; any other host link status
// is passed on unchanged.
int32_t KAVREL72BrdCtrl_Load_Firmware(const char* path) {
    const int32_t status = FPGA_FPP_Fw_Dwnld(path);
    return status == HOSTLINK_OK ? KAVREL_FIRMWARE_LOADED : status;
}

int32_t KAVREL72BrdCtrl_Reset_Board(void) {
    return guarded([] { return reset_board(context()); });
}

int32_t KAVREL72BrdCtrl_Get_Family_ID(uint8_t* family) {
    return guarded([&] { return family_id(context(), family); });
}

int32_t KAVREL72BrdCtrl_Get_Firmware_version(uint8_t* version) {
    // This has to precede the lambda, which dereferences the pointer to form a reference.
    if (!version) return KAVREL_BEYOND_LIMITS;
    return guarded([&] { return firmware_version(context(), *version); });
}

// Answers without looking at the device or the current board, so KAVREL_OK says nothing about
// either.
int32_t KAVREL72BrdCtrl_FTDI_DevStatus(void) { return KAVREL_OK; }
int32_t KAVREL72BrdCtrl_Deassert_Capture(void) KAVREL_EXPORT_ALIAS(KAVREL72BrdCtrl_FTDI_DevStatus);

}  // extern "C"
