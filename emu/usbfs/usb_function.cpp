/*
 * Assembles the device and configuration descriptor bytes that a function joins into its
 * descriptors(). 16-bit values go out low byte first, as USB requires, so the result does not
 * depend on the host's byte order.
 */
#include "emu/usbfs/usb_function.h"

namespace kavrel::emu::usbfs {

void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

std::vector<uint8_t> device_descriptor(uint16_t bcd_usb, uint8_t max_packet0, uint16_t vendor, uint16_t product,
                                       uint16_t bcd_device, uint8_t manufacturer, uint8_t product_string,
                                       uint8_t serial) {
    std::vector<uint8_t> d{18, 1};
    put16(d, bcd_usb);
    d.insert(d.end(), {0, 0, 0, max_packet0});
    put16(d, vendor);
    put16(d, product);
    put16(d, bcd_device);
    d.insert(d.end(), {manufacturer, product_string, serial, 1});
    return d;
}

std::vector<uint8_t> configuration(const std::vector<std::vector<EndpointDescriptor>>& interfaces, bool super_speed) {
    // Bytes 2 and 3, the total length, stay zero until every interface has been appended.
    std::vector<uint8_t> c{9, 2, 0, 0, static_cast<uint8_t>(interfaces.size()), 1, 0, 0x80, 50};
    for (size_t i = 0; i < interfaces.size(); ++i) {
        const auto& endpoints = interfaces[i];
        c.insert(c.end(), {9, 4, static_cast<uint8_t>(i), 0, static_cast<uint8_t>(endpoints.size()), 0xFF, 0xFF, 0xFF,
                           0});
        for (const EndpointDescriptor& e : endpoints) {
            c.insert(c.end(), {7, 5, e.address, 2});
            put16(c, e.max_packet);
            c.push_back(0);
            if (super_speed) c.insert(c.end(), {6, 0x30, 15, 0, 0, 0});  // bursts of 16 packets
        }
    }
    // The total covers everything nested in the configuration: one interface with two SuperSpeed
    // endpoints gives 9 + 9 + 2 * (7 + 6) = 44, stored as 44, 0.
    const auto total = static_cast<uint16_t>(c.size());
    c[2] = static_cast<uint8_t>(total);
    c[3] = static_cast<uint8_t>(total >> 8);
    return c;
}

}  // namespace kavrel::emu::usbfs
