// What the host did to a board, for tests to check.
#pragma once

#include <cstdint>
#include <vector>

#include "kavrel/emu.h"

namespace kavrel::emu {

struct Logs {
    std::vector<kavrel_emu_access> access;    // 0xBA / 0xBB transfers the board executed
    std::vector<kavrel_emu_control> control;  // every vendor request
    std::vector<uint32_t> bulk_out;           // length of every bulk OUT transfer

    void clear() {
        access.clear();
        control.clear();
        bulk_out.clear();
    }
};

}  // namespace kavrel::emu
