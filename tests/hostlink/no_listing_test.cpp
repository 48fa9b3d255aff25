// Before the first listing there is no device object to open from.
#include <gtest/gtest.h>

#include "kavrel/emu.h"
#include "kavrel/hostlink.h"

TEST(HostlinkBeforeListing, OpeningFailsWithNoDeviceList) {
    kavrel_emu_plug("RE10RARa", 1);
    EXPECT_EQ(Initialize_FX3(0), HOSTLINK_NO_DEVICE_LIST);
    EXPECT_EQ(Close_FX3(), HOSTLINK_OK);
    EXPECT_EQ(Reset_FX3(), HOSTLINK_OK);
}
