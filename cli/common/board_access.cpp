/*
 * Builds the list of attached boards and opens one of them, deciding the revision by trial.
 * Discovery in the revision-D library yields a serial table; an entry is selected and connected
 * there first, and when that fails the early library runs its own discovery and connects the same
 * serial. Listing goes through the same open path as opening, closing each board again, because
 * revision and identity are known only after a connection. An open board holds a pointer to the
 * library that answered, and later calls and the close must go through it.
 */
#include "cli/common/board_access.h"

#include <array>

#include "kavrel/ftdi_d2xx.h"

namespace kavrel::tool {

namespace {

constexpr size_t kSerialLength = 8;
constexpr uint32_t kFirmwareInformation = 0x2000014;
// Room for 26 entries of 9 characters and a final terminator, 235 bytes.
constexpr size_t kSerialListSize = 26 * (kSerialLength + 1) + 1;

// The serials a library's discovery entered, in table order.
int32_t discover(const BoardLibrary& library, std::vector<std::string>& serials) {
    int32_t count = 0, length = 0;
    std::array<char, kSerialListSize> list{};
    const int32_t status = library.get_boards(&count, list.data(), &length);
    // Cleared before the status is looked at, so a failed discovery leaves an empty list and not
    // an earlier one.
    serials.clear();
    if (status != KAVREL_OK) return status;
    // Entries have a fixed pitch of 9 characters, so serial 2 starts at offset 18; the ninth
    // character is skipped.
    for (int32_t i = 0; i < count; ++i)
        serials.emplace_back(list.data() + static_cast<size_t>(i) * (kSerialLength + 1), kSerialLength);
    return KAVREL_OK;
}

int ftdi_port_count(const std::string& serial) {
    DWORD count = 0;
    // This call builds the driver's device list that the detail calls below index, so it has to
    // come first.
    if (FT_CreateDeviceInfoList(&count) != FT_OK) return 0;
    int ports = 0;
    for (DWORD i = 0; i < count; ++i) {
        DWORD flags = 0, type = 0, id = 0, location = 0;
        FT_HANDLE handle = 0;
        std::array<char, 100> port_serial{}, description{};
        if (FT_GetDeviceInfoDetail(i, &flags, &type, &id, &location, port_serial.data(), description.data(),
                                   &handle) != FT_OK)
            continue;
        // A prefix match, because each port of a multi-port FTDI chip reports the chip's serial
        // with a port letter appended.
        if (std::string(port_serial.data()).starts_with(serial)) ++ports;
    }
    return ports;
}

// Selects table entry `index` of `count` and connects to its FX3.
int32_t select_and_connect(const BoardLibrary& library, int32_t index, int32_t count, const std::string& serial) {
    if (const int32_t s = library.select(index, count); s != KAVREL_OK) return s;
    int32_t fx3_devices = 0;
    return library.connect(serial.c_str(), nullptr, &fx3_devices);
}

// Exports may be null and reads may fail; either leaves the field at its default, so an identity
// that cannot be read does not fail the open.
void read_identity(const BoardLibrary& library, BoardInfo& info) {
    uint8_t family = 0, version = 0;
    if (library.family_id && library.family_id(&family) == KAVREL_OK) info.family = family;
    if (library.firmware_version && library.firmware_version(&version) == KAVREL_OK) info.firmware_version = version;
    uint32_t type = 0;
    if (library.revision == Revision::revision_d && library.read_register &&
        library.read_register(kFirmwareInformation, &type, 4) == KAVREL_OK)
        info.firmware_type = type;
}

// Opens entry `index` of the revision-D library's table with whichever
// library answers for it.
int32_t open_entry(const BoardLibrary& revd, const std::vector<std::string>& serials, size_t index,
                   OpenBoard& board, std::string& error) {
    const std::string& serial = serials[index];
    board.info = BoardInfo{};
    board.info.serial = serial;
    board.info.ftdi_ports = ftdi_port_count(serial);
    if (select_and_connect(revd, static_cast<int32_t>(index), static_cast<int32_t>(serials.size()), serial) ==
        KAVREL_OK) {
        board.library = &revd;
        board.info.revision = Revision::revision_d;
        board.info.fx3 = true;
        read_identity(revd, board.info);
        return KAVREL_OK;
    }
    revd.close_session();
    // No FX3 answers for this serial: the earlier board, with its own table.
    const BoardLibrary* early = board_library(Revision::early, error);
    if (early == nullptr) return KAVREL_NOT_FOUND;
    std::vector<std::string> early_serials;
    if (const int32_t s = discover(*early, early_serials); s != KAVREL_OK) return s;
    // The early library's table need not list boards in the same order, so the entry is found
    // again by serial and its own index and count are used.
    for (size_t i = 0; i < early_serials.size(); ++i) {
        if (early_serials[i] != serial) continue;
        const int32_t s =
            select_and_connect(*early, static_cast<int32_t>(i), static_cast<int32_t>(early_serials.size()), serial);
        if (s != KAVREL_OK) return s;
        board.library = early;
        board.info.revision = Revision::early;
        read_identity(*early, board.info);
        return KAVREL_OK;
    }
    error = "board " + serial + " disappeared during discovery";
    return KAVREL_NOT_FOUND;
}

}  // namespace

int32_t list_boards(std::vector<BoardInfo>& boards, std::string& error) {
    boards.clear();
    const BoardLibrary* revd = board_library(Revision::revision_d, error);
    if (revd == nullptr) return KAVREL_NOT_FOUND;
    std::vector<std::string> serials;
    // Discovery answers 19 when no FTDI device is attached: no boards.
    if (discover(*revd, serials) != KAVREL_OK) return KAVREL_OK;
    for (size_t i = 0; i < serials.size(); ++i) {
        OpenBoard board;
        // One board that fails to open ends the listing with its status; boards already added stay
        // in the list.
        if (const int32_t s = open_entry(*revd, serials, i, board, error); s != KAVREL_OK) return s;
        // Closing resets only the library pointer, so the info is still there to be copied.
        close_board(board);
        boards.push_back(board.info);
    }
    return KAVREL_OK;
}

int32_t open_board(const std::string& serial, OpenBoard& board, std::string& error) {
    const BoardLibrary* revd = board_library(Revision::revision_d, error);
    if (revd == nullptr) return KAVREL_NOT_FOUND;
    std::vector<std::string> serials;
    if (discover(*revd, serials) != KAVREL_OK || serials.empty()) {
        error = "no board found";
        return KAVREL_NOT_FOUND;
    }
    // A port serial such as AB12CD34B is cut to AB12CD34 and matches; a shorter one is compared
    // whole and matches nothing.
    const std::string wanted = serial.substr(0, kSerialLength);
    for (size_t i = 0; i < serials.size(); ++i)
        if (wanted.empty() || serials[i] == wanted) return open_entry(*revd, serials, i, board, error);
    error = "no board with serial " + serial + " (found:";
    for (const std::string& s : serials) error += " " + s;
    error += ")";
    return KAVREL_NOT_FOUND;
}

void close_board(OpenBoard& board) {
    if (board.library != nullptr) board.library->close_session();
    board.library = nullptr;
}

}  // namespace kavrel::tool
