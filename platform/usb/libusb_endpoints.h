// The endpoint list the layer reports for an interface descriptor, kept apart
// from the device so that it can be checked without hardware.
#pragma once

#include <libusb.h>

#include <vector>

#include "platform/usb/usb.h"

namespace kavrel::usb {

// The control endpoint first, then the interface's endpoints in descriptor order.
KAVREL_EXPORT std::vector<Endpoint> endpoints_of(const libusb_interface_descriptor& interface);
// Sort key of a device, bus then address (libusb lists the newest first).
inline unsigned bus_order(libusb_device* device) {
    return unsigned{libusb_get_bus_number(device)} << 8 | libusb_get_device_address(device);
}

}  // namespace kavrel::usb
