// The two backends behind list_devices().
#pragma once

#include <memory>
#include <vector>

#include "platform/usb/usb.h"

namespace kavrel::usb {

void list_virtual_devices(std::vector<std::unique_ptr<DeviceEntry>>& out);
void list_libusb_devices(std::vector<std::unique_ptr<DeviceEntry>>& out);

}  // namespace kavrel::usb
