// How real FTDI chips are presented: kind by release number, and the port
// letter on the serial and description of multi-port chips.
#include <gtest/gtest.h>

#include "platform/ftdi/chip_naming.h"

namespace {

using namespace kavrel::ftdi;

// A release number and the three properties the lookup must give for it.
struct ChipCase {
    uint16_t release;
    DWORD type;
    int ports;
    bool high_speed;
};

class Chips : public ::testing::TestWithParam<ChipCase> {};

TEST_P(Chips, KindFollowsTheReleaseNumber) {
    const auto& c = GetParam();
    const ChipKind k = chip_of_release(c.release);
    EXPECT_EQ(k.type, c.type);
    EXPECT_EQ(k.ports, c.ports);
    EXPECT_EQ(k.high_speed, c.high_speed);
}

// The dual-port kinds appear both with and without high speed, so neither property can be derived
// from the other. The last case is a release that matches no kind: it still gives a usable answer,
// one port at less than high speed.
INSTANTIATE_TEST_SUITE_P(Releases, Chips,
                         ::testing::Values(ChipCase{0x0800, FT_DEVICE_4232H, 4, true},
                                           ChipCase{0x0700, FT_DEVICE_2232H, 2, true},
                                           ChipCase{0x0500, FT_DEVICE_2232C, 2, false},
                                           ChipCase{0x0900, FT_DEVICE_232H, 1, true},
                                           ChipCase{0x0600, FT_DEVICE_232R, 1, false},
                                           ChipCase{0x1000, FT_DEVICE_X_SERIES, 1, false},
                                           ChipCase{0x1234, FT_DEVICE_UNKNOWN, 1, false}));

// Ports count from 0, so port 3 of 4 is D. The letter follows a serial directly but a description
// after a space. With a port count of 1 both strings come back unchanged.
TEST(PortNames, CarryTheLetterOnlyOnMultiPortChips) {
    EXPECT_EQ(port_serial("FT4QUAD1", 0, 4), "FT4QUAD1A");
    EXPECT_EQ(port_serial("FT4QUAD1", 3, 4), "FT4QUAD1D");
    EXPECT_EQ(port_description("Quad RS232-HS", 2, 4), "Quad RS232-HS C");
    EXPECT_EQ(port_description("Dual RS232-HS", 1, 2), "Dual RS232-HS B");
    EXPECT_EQ(port_serial("FT232H01", 0, 1), "FT232H01");
    EXPECT_EQ(port_description("Single RS232-HS", 0, 1), "Single RS232-HS");
    EXPECT_EQ(port_serial("", 1, 2), "B");  // a chip without a serial number
}

}  // namespace
