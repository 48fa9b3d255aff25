// What a USB device presents behind its usbfs node: descriptors, and the
// answers of its control and bulk endpoints. The node (usbfs_device.h) keeps
// the URBs and their order; a function only says what the device does.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kavrel::emu::usbfs {

using Clock = std::chrono::steady_clock;

struct Setup {
    uint8_t request_type;
    uint8_t request;
    uint16_t value;
    uint16_t index;
    uint16_t length;
    bool in() const { return (request_type & 0x80) != 0; }
};

// A transfer's end as usbfs reports it: bytes moved, or a negative errno.
struct Completion {
    int status = 0;
    size_t length = 0;
};

class UsbFunction {
public:
    virtual ~UsbFunction() = default;
    // Device descriptor, then the configuration descriptor with its
    // interfaces and endpoints, as the kernel's sysfs "descriptors" file.
    virtual std::vector<uint8_t> descriptors() const = 0;
    // String descriptor `index` (1..) as text; nullopt when there is none.
    virtual std::optional<std::string> string(uint8_t index) const = 0;
    virtual uint32_t capabilities() const = 0;
    virtual const char* speed() const = 0;  // sysfs "speed": 480, 5000
    virtual bool present() const = 0;
    virtual bool claim(int interface) = 0;
    virtual void release(int interface) = 0;
    // A vendor or class request (standard ones are answered by the node).
    virtual Completion control(const Setup& setup, std::span<uint8_t> data) = 0;
    virtual Completion bulk_out(uint8_t endpoint, std::span<const uint8_t> data) = 0;
    // nullopt: nothing to deliver yet (asked again at the next reap).
    virtual std::optional<Completion> bulk_in(uint8_t endpoint, std::span<uint8_t> out, Clock::time_point submitted,
                                              bool first_try) = 0;
    virtual bool reset() = 0;
};

// Descriptor building blocks.
void put16(std::vector<uint8_t>& out, uint16_t v);
std::vector<uint8_t> device_descriptor(uint16_t bcd_usb, uint8_t max_packet0, uint16_t vendor, uint16_t product,
                                       uint16_t bcd_device, uint8_t manufacturer, uint8_t product_string,
                                       uint8_t serial);
struct EndpointDescriptor {
    uint8_t address;
    uint16_t max_packet;
};
// One configuration of `interfaces`, each an interface of vendor class with
// its endpoints; SuperSpeed adds each endpoint's companion descriptor.
std::vector<uint8_t> configuration(const std::vector<std::vector<EndpointDescriptor>>& interfaces,
                                   bool super_speed);

}  // namespace kavrel::emu::usbfs
