/*
 * Keeps one process-wide list of vendor and product id pairs, which callers extend through C++ or
 * C and the libusb listing checks for each device it finds.
 */
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/usb/usb.h"

namespace kavrel::usb {

namespace {
std::vector<std::pair<uint16_t, uint16_t>>& ids() {
    // Cypress FX3: boot loader, and the ids its example firmware enumerates with.
    static std::vector<std::pair<uint16_t, uint16_t>> list{{0x04B4, 0x00F3}, {0x04B4, 0x00F1}, {0x04B4, 0x00F0}};
    return list;
}
}  // namespace

void add_device_id(uint16_t vendor, uint16_t product) {
    // A pair already listed is skipped, so repeated calls do not grow the list.
    if (!is_listed_id(vendor, product)) ids().emplace_back(vendor, product);
}

bool is_listed_id(uint16_t vendor, uint16_t product) {
    const auto& list = ids();
    return std::find(list.begin(), list.end(), std::pair{vendor, product}) != list.end();
}

}  // namespace kavrel::usb

extern "C" void kavrel_usb_add_device_id(uint16_t vendor, uint16_t product) {
    kavrel::usb::add_device_id(vendor, product);
}
