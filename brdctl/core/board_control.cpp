// Register exports, FPGA firmware load and board reset (revision D).
#include "brdctl/core/context.h"
#include "brdctl/core/exports.h"
#include "brdctl/core/registers.h"
#include "kavrel/hostlink.h"

namespace kavrel::brdctl {

namespace {

constexpr uint32_t kBoardResetRegister = 0x02000000;
constexpr uint32_t kLedDebugRegister = 0x420010;

int32_t reset_board(Context& ctx) {
    if (const int32_t s = write_register(kBoardResetRegister, 1); s != 0) return s;
    if (const int32_t s = write_register(kBoardResetRegister, 0); s != 0) return s;
    const BoardRecord* board = ctx.current();
    if (board && board->ipselection != 1 && board->leddebug == 1) return write_register(kLedDebugRegister, 1);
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

int32_t KAVREL72BrdCtrl_Load_Firmware(const char* path) {
    const int32_t status = FPGA_FPP_Fw_Dwnld(path);
    return status == HOSTLINK_OK ? KAVREL_FIRMWARE_LOADED : status;
}

int32_t KAVREL72BrdCtrl_Reset_Board(void) {
    return guarded([] { return reset_board(context()); });
}

}  // extern "C"
