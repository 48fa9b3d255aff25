// The USB layer without hardware: device ids, endpoint lists, virtual devices.
#include <gtest/gtest.h>

#include "kavrel/emu.h"
#include "platform/usb/libusb_endpoints.h"
#include "platform/usb/usb.h"

namespace {

using namespace kavrel::usb;

TEST(UsbDeviceIds, StartWithFx3AndCanBeExtended) {
    EXPECT_TRUE(is_listed_id(0x04B4, 0x00F3));
    // Has to run before the id is added, as the test never takes it out again.
    EXPECT_FALSE(is_listed_id(0x1234, 0x5678));
    kavrel_usb_add_device_id(0x1234, 0x5678);
    EXPECT_TRUE(is_listed_id(0x1234, 0x5678));
}

TEST(UsbEndpoints, ControlEndpointComesFirstThenDescriptorOrder) {
    libusb_endpoint_descriptor eps[3]{};
    eps[0].bEndpointAddress = 0x01;
    eps[0].bmAttributes = 0x02;
    eps[1].bEndpointAddress = 0x81;
    eps[1].bmAttributes = 0x02;
    eps[2].bEndpointAddress = 0x82;
    eps[2].bmAttributes = 0x03;  // interrupt
    libusb_interface_descriptor interface{};
    interface.bNumEndpoints = 3;
    interface.endpoint = eps;
    const auto list = endpoints_of(interface);
    // Three descriptors give four items: the control endpoint takes index 0, so `eps[i]` is found
    // at `list[i + 1]`.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].type(), kTransferControl);
    EXPECT_FALSE(list[1].is_in());
    EXPECT_EQ(list[1].type(), kTransferBulk);
    // Bit 7 of the address is the direction: 0x81 is in, while 0x01 above is out.
    EXPECT_TRUE(list[2].is_in());
    EXPECT_EQ(list[3].type(), 3);
}

TEST(UsbVirtualDevices, ListedAfterRealOnesAndGoneWhenPulled) {
    kavrel_emu_unplug_all();
    // Devices attached to the test machine are counted first, so the check below holds with or
    // without them.
    const size_t real = list_devices().size();
    const int board = kavrel_emu_plug("ABCDEFGH", 1);
    auto devices = list_devices();
    ASSERT_EQ(devices.size(), real + 1);
    // Virtual devices follow the real ones, so the last item is the board just plugged.
    auto device = devices.back()->open(true);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->endpoints().size(), 3u);
    kavrel_emu_unplug(board);
    // Both the item from the old listing and the device opened from it must fail once the board is
    // pulled.
    EXPECT_FALSE(devices.back()->open(true));
    EXPECT_FALSE(device->reset());
    kavrel_emu_unplug_all();
}

}  // namespace
