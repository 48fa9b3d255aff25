/*
 * Joins the backends' entries into one list, virtual boards only when compiled in.
 */
#include "platform/usb/backends.h"

namespace kavrel::usb {

std::vector<std::unique_ptr<DeviceEntry>> list_devices() {
    std::vector<std::unique_ptr<DeviceEntry>> out;
    list_libusb_devices(out);
#ifdef KAVREL_VIRTUAL_BACKENDS
    list_virtual_devices(out);
#endif
    return out;
}

}  // namespace kavrel::usb
