/*
 * Turns the flat FTDI device listing into board records in two passes. The first copies the ports
 * with a matching description into a local array; the second gathers them by serial prefix and
 * fills the context's table from index 0, one record per complete group. A listing or detail
 * failure returns during the first pass, so the table changes only after the whole listing has
 * been read. The exported wrapper checks its pointers and runs the search under the exception
 * guard.
 */
#include "brdctl/core/discovery.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "brdctl/core/exports.h"
#include "kavrel/ftdi_d2xx.h"

namespace kavrel::brdctl {

namespace {

constexpr size_t kTextSize = 100;  // serial numbers and descriptions of up to 99 characters
constexpr char kBoardDescription[] = "KAVREL72";
constexpr size_t kDescriptionPrefix = sizeof kBoardDescription - 1;

struct FtdiDevice {
    FT_HANDLE handle;
    uint32_t index;
    char serial[kTextSize];
};

bool same_board(const char* a, const char* b) { return std::strncmp(a, b, kBoardSerialChars) == 0; }

// A board's ports in enumeration order, the first four of its group.
struct Group {
    std::array<const FtdiDevice*, kPortsPerBoard> ports{};
    size_t size = 0;
};

// Needs a full group, since every port pointer is followed without a check. Position m in the
// record is the port's place in enumeration order, not a letter read from its serial.
void enter_board(BoardRecord& record, const Group& group) {
    std::memset(record.board_serial, 0, sizeof record.board_serial);
    const char* serial = group.ports[0]->serial;
    std::memcpy(record.board_serial, serial, strnlen(serial, kBoardSerialChars));
    for (size_t m = 0; m < kPortsPerBoard; ++m) {
        record.ftdi_handle[m] = group.ports[m]->handle;
        record.ftdi_index[m] = group.ports[m]->index;
    }
}

}  // namespace

int32_t discover_boards(Context& ctx, int32_t& board_count, char* serial_list, int32_t& list_length) {
    serial_list[0] = '\0';
    list_length = 0;
    DWORD count = 0;
    if (FT_CreateDeviceInfoList(&count) != FT_OK || count == 0) return KAVREL_NOT_FOUND;

    // Only the first 100 devices are considered (25 boards at most); the
    // serial list and its callers are sized for no more.
    std::array<FtdiDevice, kMaxFtdiDevices> matching;
    size_t matches = 0;
    for (DWORD i = 0; i < std::min<DWORD>(count, kMaxFtdiDevices); ++i) {
        DWORD flags = 0, type = 0, id = 0, location = 0;
        char description[kTextSize] = {};
        FtdiDevice d{0, i, {}};
        if (FT_GetDeviceInfoDetail(i, &flags, &type, &id, &location, d.serial, description, &d.handle) != FT_OK)
            return KAVREL_NOT_FOUND;
        d.serial[kTextSize - 1] = description[kTextSize - 1] = '\0';
        if (std::strncmp(description, kBoardDescription, kDescriptionPrefix) == 0) matching[matches++] = d;
    }

    std::array<const char*, kMaxFtdiDevices> taken{};
    size_t taken_count = 0;
    int32_t boards = 0;
    std::string list;
    for (size_t j = 0; j < matches; ++j) {
        const char* serial = matching[j].serial;
        const auto already = [&](const char* t) { return same_board(t, serial); };
        if (std::any_of(taken.begin(), taken.begin() + taken_count, already)) continue;
        Group group;
        // Starting at j loses nothing: an earlier port with this prefix would already have put it
        // in `taken`.
        for (size_t k = j; k < matches && group.size < kPortsPerBoard; ++k)
            if (same_board(matching[k].serial, serial)) group.ports[group.size++] = &matching[k];
        // Marked before the size check, so an incomplete group is not gathered again from its next
        // port and a fifth port of a full group cannot begin a second board.
        taken[taken_count++] = serial;
        if (group.size < kPortsPerBoard) continue;
        BoardRecord& record = ctx.boards[boards++];
        enter_board(record, group);
        // The length counts what was appended, also for a serial shorter than 8.
        (list += record.board_serial) += ',';
    }

    // Two boards with full serials give 2 * (8 + 1) = 18 characters, and 19 bytes are copied with
    // the terminator. With no complete group the list is empty and the count 0, yet the result is
    // still KAVREL_OK.
    std::memcpy(serial_list, list.c_str(), list.size() + 1);
    list_length = static_cast<int32_t>(list.size());
    board_count = boards;
    ctx.side_channel_select = 0;
    return KAVREL_OK;
}

}  // namespace kavrel::brdctl

using namespace kavrel::brdctl;

extern "C" {

int32_t KAVREL72BrdCtrl_Get_KAVREL72_EVM(int32_t* board_count, char* serial_list, int32_t* list_length) {
    if (!board_count || !serial_list || !list_length) return KAVREL_BEYOND_LIMITS;
    return guarded([&] { return discover_boards(context(), *board_count, serial_list, *list_length); });
}

}  // extern "C"
