#include "platform/usb/backends.h"

namespace kavrel::usb {

std::vector<std::unique_ptr<DeviceEntry>> list_devices() {
    std::vector<std::unique_ptr<DeviceEntry>> out;
    list_libusb_devices(out);
    list_virtual_devices(out);
    return out;
}

}  // namespace kavrel::usb
