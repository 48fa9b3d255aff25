// Discovery through a board library's export, for tests of either board
// build; with it come the virtual board's reports those tests check.
#pragma once

#include <string>
#include <vector>

#include "brdctl/core/discovery.h"
#include "kavrel/brdctl.h"
#include "kavrel/emu.h"
#include "support/emu_state.h"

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

}  // namespace kavrel::test
