// Connection to a board's FX3 device, board selection and close
// (revision D: these close and open the FX3 device through hostlink).
#include <cstring>
#include <string>
#include <string_view>

#include "brdctl/core/context.h"
#include "brdctl/core/exports.h"
#include "brdctl/core/remove_blanks.h"
#include "brdctl/core/selection.h"
#include "kavrel/hostlink.h"

namespace kavrel::brdctl {

namespace {

// Pairing a board serial with an FX3 device of hostlink's device list: the
// position of the first entry of the comma-separated serial list whose
// text, blanks removed, equals the requested serial in its first 8
// characters (the requested serial must end where a shorter entry ends).
// Positions are device indexes: an empty entry, left by a device that did
// not answer, keeps its place and never matches. -1 when nothing matches
// among the first `count` entries.
int32_t match_fx3_serial(std::string_view serial_list, int32_t count, const char* requested) {
    constexpr size_t kComparedChars = 8;
    size_t start = 0;
    for (int32_t i = 0; i < count && start < serial_list.size(); ++i) {
        size_t end = serial_list.find(',', start);
        if (end == std::string_view::npos) end = serial_list.size();
        const std::string entry = remove_blanks(serial_list.substr(start, end - start));
        start = end + 1;
        if (!entry.empty() && std::strncmp(requested, entry.c_str(), kComparedChars) == 0) return i;
    }
    return -1;
}

// Room for every device hostlink can list (more than the 38 that 500
// characters would hold).
constexpr size_t kFx3SerialListSize = HOSTLINK_MAX_DEVICES * 9 + 1;
constexpr size_t kFx3IdListSize = HOSTLINK_MAX_DEVICES * 13 + 1;
constexpr int32_t kNoDeviceMatched = -1;

int32_t connect_fx3(Context& ctx, const char* requested, int32_t& fx3_count) {
    char serials[kFx3SerialListSize] = {};
    char ids[kFx3IdListSize] = {};
    int32_t count = 0;
    const int32_t listed = Get_Device_List(&count, serials, ids);
    fx3_count = count;
    if (listed != HOSTLINK_OK) return KAVREL_NOT_FOUND;
    const int32_t index = match_fx3_serial(serials, count, requested);
    if (index < 0) {
        fx3_count = kNoDeviceMatched;
        return KAVREL_NOT_FOUND;
    }
    Close_FX3();
    const int32_t opened = Initialize_FX3(index);
    ctx.fx3_device_index = index;
    return opened == HOSTLINK_OK ? KAVREL_OK : KAVREL_NOT_FOUND;
}

int32_t select_board(Context& ctx, int32_t index, int32_t count) {
    ctx.side_channel_select = 0;
    if (BoardRecord* current = ctx.current(); current && Close_FX3() == HOSTLINK_OK) deselect_board(ctx, *current);
    return make_current(ctx, index, count);
}

int32_t close_board(Context& ctx) {
    BoardRecord* current = ctx.current();
    if (!current) return KAVREL_NO_BOARD;
    Close_FX3();
    deselect_board(ctx, *current);
    return KAVREL_OK;
}

}  // namespace

}  // namespace kavrel::brdctl

using namespace kavrel::brdctl;

extern "C" {

int32_t KAVREL72BrdCtrl_InitKAVREL72_EVM(const char* board_serial, void*, int32_t* fx3_device_count) {
    if (!board_serial || !fx3_device_count) return KAVREL_BEYOND_LIMITS;
    return guarded([&] { return connect_fx3(context(), board_serial, *fx3_device_count); });
}

int32_t KAVREL72BrdCtrl_Open_KAVREL72_Ports(int32_t board_index, int32_t board_count) {
    return guarded([&] { return select_board(context(), board_index, board_count); });
}

int32_t KAVREL72BrdCtrl_Close_KVR_Ports(void) {
    return guarded([] { return close_board(context()); });
}
int32_t KAVREL72BrdCtrl_Close_Session(void) KAVREL_EXPORT_ALIAS(KAVREL72BrdCtrl_Close_KVR_Ports);

}  // extern "C"
