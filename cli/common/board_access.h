// Finding boards and making one current, as any host program does it:
// discovery over the FTDI bridge, then the board's own library for its
// revision (a board whose FX3 answers is a revision-D board).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/common/board_library.h"

namespace kavrel::tool {

// One board as `kavrel list --json` shows it.
struct BoardInfo {
    std::string serial;  // 8 characters
    Revision revision = Revision::revision_d;
    int family = 0;
    int firmware_version = 0;
    std::optional<uint32_t> firmware_type;  // register 0x2000014; none on the earlier board
    bool fx3 = false;
    int ftdi_ports = 0;
};

// Every board found, in discovery order. An empty list is not a failure.
// Returns 0 or the status of the call that failed.
int32_t list_boards(std::vector<BoardInfo>& boards, std::string& error);

// A board selected and connected with the library of its revision.
struct OpenBoard {
    const BoardLibrary* library = nullptr;
    BoardInfo info;
};

// Opens the board with that serial (its first 8 characters count), or the
// first board when `serial` is empty. 0, KAVREL_NOT_FOUND with `error` naming
// what was missing, or the failing call's status.
int32_t open_board(const std::string& serial, OpenBoard& board, std::string& error);

// Closes the session of an open board (nothing for a board never opened).
void close_board(OpenBoard& board);

}  // namespace kavrel::tool
