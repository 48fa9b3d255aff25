// What a virtual board reports through its C API, as values and vectors for
// tests: settings, the logs of register accesses, vendor requests and port
// writes, and the state of an FTDI port.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "kavrel/emu.h"

namespace kavrel::test {

inline int64_t setting(int board, const char* name) {
    int64_t v = 0;
    EXPECT_EQ(kavrel_emu_get(board, name, &v), 0) << name;
    return v;
}

inline std::vector<kavrel_emu_access> access_log(int board) {
    std::vector<kavrel_emu_access> out(kavrel_emu_access_count(board));
    for (size_t i = 0; i < out.size(); ++i) kavrel_emu_access_at(board, i, &out[i]);
    return out;
}

// Register writes the board executed, in order, as (address, value) pairs.
struct RegisterWrite {
    uint32_t address;
    uint32_t value;
    bool operator==(const RegisterWrite&) const = default;
};

inline std::vector<RegisterWrite> register_writes(int board) {
    std::vector<RegisterWrite> out;
    for (const auto& a : access_log(board))
        if (a.write) out.push_back({a.address, a.value});
    return out;
}

// Every vendor request the board saw, in order.
inline std::vector<kavrel_emu_control> control_log(int board) {
    std::vector<kavrel_emu_control> out(kavrel_emu_control_count(board));
    for (size_t i = 0; i < out.size(); ++i) kavrel_emu_control_at(board, i, &out[i]);
    return out;
}

// The bytes the host wrote to a port of the board's FTDI bridge.
inline std::vector<uint8_t> ftdi_written(int board, int port) {
    std::vector<uint8_t> out(kavrel_emu_ftdi_written(board, port, nullptr, 0));
    kavrel_emu_ftdi_written(board, port, out.data(), out.size());
    return out;
}

inline kavrel_emu_ftdi_port ftdi_port_state(int board, int port) {
    kavrel_emu_ftdi_port s{};
    EXPECT_EQ(kavrel_emu_ftdi_port_state(board, port, &s), 0);
    return s;
}

}  // namespace kavrel::test
