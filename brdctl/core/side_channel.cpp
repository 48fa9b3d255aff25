// The FTDI side channel on port C of the current board: full-duplex
// transfer, single-byte write, purge of the board's four ports.
#include "brdctl/core/ftdi_port.h"
#include "brdctl/core/context.h"
#include "brdctl/core/exports.h"
#include "kavrel/ftdi_d2xx.h"

namespace kavrel::brdctl {

namespace {

constexpr int kSideChannelPort = 2;
constexpr DWORD kPurgeBoth = FT_PURGE_RX | FT_PURGE_TX;

int32_t set_port_c(const BoardRecord& board, uint8_t value) {
    return write_all(board.ftdi_handle[kSideChannelPort], {&value, 1});
}

int32_t clear_buffers(const BoardRecord& board) {
    FT_STATUS all = FT_OK;
    for (uint32_t handle : board.ftdi_handle) all |= FT_Purge(handle, kPurgeBoth);
    return static_cast<int32_t>(all);
}

}  // namespace

}  // namespace kavrel::brdctl

using namespace kavrel::brdctl;

extern "C" {

int32_t Config_Register_Write_Read(const uint8_t* tx, uint32_t count, uint32_t timeout_ms, uint8_t* rx) {
    return with_current_board([&](const BoardRecord& board) {
        if (count > 0 && (!tx || !rx)) return int32_t{KAVREL_BEYOND_LIMITS};
        return bitbang_exchange(context(), board.ftdi_handle[kSideChannelPort], {tx, count}, timeout_ms, {rx, count});
    });
}

int32_t Set_PortC(uint8_t value) {
    return with_current_board([&](const BoardRecord& board) { return set_port_c(board, value); });
}

int32_t KAVREL72BrdCtrl_Clear_Buffer(void) {
    return with_current_board([](const BoardRecord& board) { return clear_buffers(board); });
}

}  // extern "C"
