// The FTDI layer's listing as a host sees it, for tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kavrel/ftdi_d2xx.h"

namespace kavrel::test {

struct ListedPort {
    std::string serial;
    std::string description;
    FT_HANDLE handle;
    DWORD flags;
    DWORD type;
    DWORD id;
    DWORD location;
};

inline std::vector<ListedPort> ftdi_listing() {
    DWORD count = 0;
    EXPECT_EQ(FT_CreateDeviceInfoList(&count), FT_OK);
    std::vector<ListedPort> out;
    for (DWORD i = 0; i < count; ++i) {
        char serial[FT_SERIAL_NUMBER_SIZE] = {}, description[FT_DESCRIPTION_SIZE] = {};
        ListedPort p{};
        EXPECT_EQ(FT_GetDeviceInfoDetail(i, &p.flags, &p.type, &p.id, &p.location, serial, description, &p.handle),
                  FT_OK);
        p.serial = serial;
        p.description = description;
        out.push_back(p);
    }
    return out;
}

// The handle the listing reports for the port with this serial; 0 if none.
inline FT_HANDLE listed_handle(const std::string& serial) {
    for (const auto& p : ftdi_listing())
        if (p.serial == serial) return p.handle;
    return 0;
}

}  // namespace kavrel::test
