// Discovery through a board library's export, and the bytes the host wrote
// to a virtual port, for tests of either board build.
#pragma once

#include <string>
#include <vector>

#include "brdctl/core/discovery.h"
#include "kavrel/brdctl.h"
#include "kavrel/emu.h"

namespace kavrel::test {

struct Discovery {
    int32_t status;
    int32_t count;
    std::string list;
    int32_t length;
};

inline Discovery discover() {
    Discovery d{0, -7, {}, -7};
    char list[brdctl::kSerialListSize] = "stale";
    d.status = KAVREL72BrdCtrl_Get_KAVREL72_EVM(&d.count, list, &d.length);
    d.list = list;
    return d;
}

inline std::vector<uint8_t> ftdi_written(int board, int port) {
    std::vector<uint8_t> out(kavrel_emu_ftdi_written(board, port, nullptr, 0));
    kavrel_emu_ftdi_written(board, port, out.data(), out.size());
    return out;
}

}  // namespace kavrel::test
