// Connection, selection and close on the earlier board, which has no FX3
// device: selection also makes the board's port D the current bridge, and
// the identity queries answer fixed values.
#include "brdctl/core/context.h"
#include "brdctl/core/exports.h"
#include "brdctl/core/selection.h"

namespace kavrel::brdctl {

namespace {

constexpr int32_t kOneDevice = 1;
constexpr uint8_t kEarlierFamily = 3;
constexpr uint8_t kNoVersion = 0xFF;

void leave_board(Context& ctx, BoardRecord& current) {
    deselect_board(ctx, current);
    ctx.current_bridge_handle = kNoBridge;
    ctx.current_bridge_index = kNoBridge;
}

int32_t select_board(Context& ctx, int32_t index, int32_t count) {
    select_spi_transport(ctx, kBitbangTransportMode);
    if (BoardRecord* current = ctx.current()) leave_board(ctx, *current);
    if (const int32_t s = make_current(ctx, index, count); s != KAVREL_OK) return s;
    const BoardRecord& board = ctx.boards[index];
    ctx.current_bridge_handle = static_cast<int32_t>(board.ftdi_handle[kBridgePort]);
    ctx.current_bridge_index = static_cast<int32_t>(board.ftdi_index[kBridgePort]);
    return KAVREL_OK;
}

int32_t close_board(Context& ctx) {
    BoardRecord* current = ctx.current();
    if (!current) return KAVREL_NO_BOARD;
    leave_board(ctx, *current);
    return KAVREL_OK;
}

}  // namespace

}  // namespace kavrel::brdctl

using namespace kavrel::brdctl;

extern "C" {

// Nothing to open: the board is reached through its FTDI ports only.
int32_t KAVREL72BrdCtrl_InitKAVREL72_EVM(const char*, void*, int32_t* fx3_device_count) {
    if (!fx3_device_count) return KAVREL_BEYOND_LIMITS;
    *fx3_device_count = kOneDevice;
    return KAVREL_OK;
}

int32_t KAVREL72BrdCtrl_Open_KAVREL72_Ports(int32_t board_index, int32_t board_count) {
    return guarded([&] { return select_board(context(), board_index, board_count); });
}

int32_t KAVREL72BrdCtrl_Close_KVR_Ports(void) {
    return guarded([] { return close_board(context()); });
}
int32_t KAVREL72BrdCtrl_Close_Session(void) KAVREL_EXPORT_ALIAS(KAVREL72BrdCtrl_Close_KVR_Ports);

// The family is known without asking the board, so it is written even
// when no board is current.
int32_t KAVREL72BrdCtrl_Get_Family_ID(uint8_t* family) {
    if (!family) return KAVREL_BEYOND_LIMITS;
    *family = kEarlierFamily;
    return context().current() ? KAVREL_OK : KAVREL_NO_DAC_SESSION;
}

int32_t KAVREL72BrdCtrl_Get_Firmware_version(uint8_t* version) {
    if (!version) return KAVREL_BEYOND_LIMITS;
    *version = kNoVersion;
    return KAVREL_OK;
}

int32_t KAVREL72BrdCtrl_Deassert_Capture(void) { return context().current() ? KAVREL_OK : KAVREL_NO_BOARD; }

}  // extern "C"
