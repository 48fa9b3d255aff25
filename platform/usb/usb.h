// kavrel_usb: the USB access layer under hostlink. It lists FX3 devices
// (real ones through libusb-1.0 first, then the virtual boards) and gives
// the few operations the FX3 access needs: control transfers, a synchronous
// bulk OUT, an overlapped bulk IN that can be waited on and aborted, and a
// device reset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "kavrel/export.h"

namespace kavrel::usb {

inline constexpr uint8_t kTransferControl = 0;
inline constexpr uint8_t kTransferBulk = 2;

struct Endpoint {
    uint8_t address;     // bit 7 set: IN
    uint8_t attributes;  // bits 1..0: transfer type
    bool is_in() const { return (address & 0x80) != 0; }
    uint8_t type() const { return attributes & 0x03; }
};

struct ControlRequest {
    uint8_t request_type;  // 0x40 vendor OUT to device, 0xC0 vendor IN
    uint8_t request;
    uint16_t value;
    uint16_t index;
};

// An overlapped bulk IN transfer into the caller's buffer.
class BulkInTransfer {
public:
    virtual ~BulkInTransfer() = default;
    // True when the transfer could not be started.
    virtual bool start_failed() const = 0;
    // True when the transfer completed within the time-out.
    virtual bool wait(unsigned timeout_ms) = 0;
    // Still in flight (neither completed nor aborted).
    virtual bool pending() const = 0;
    virtual void abort() = 0;
    // False when the transfer failed or was aborted; else the bytes received.
    virtual bool finish(size_t& transferred) = 0;
};

// An open device.
class Device {
public:
    virtual ~Device() = default;
    // The endpoints of the open interface; the first is the control endpoint.
    virtual std::vector<Endpoint> endpoints() const = 0;
    virtual bool control(const ControlRequest& request, std::span<uint8_t> data, unsigned timeout_ms,
                         size_t& transferred) = 0;
    virtual bool bulk_out(uint8_t endpoint, std::span<const uint8_t> data, unsigned timeout_ms) = 0;
    virtual std::unique_ptr<BulkInTransfer> begin_bulk_in(uint8_t endpoint, std::span<uint8_t> buffer) = 0;
    // Port reset; the device stays open.
    virtual bool reset() = 0;
};

// A listed device; opening it may fail (it left, or is in use).
class DeviceEntry {
public:
    virtual ~DeviceEntry() = default;
    virtual std::unique_ptr<Device> open() = 0;
};

// Every FX3 device now present: real devices first, then virtual boards.
KAVREL_EXPORT std::vector<std::unique_ptr<DeviceEntry>> list_devices();

// The USB ids the real backend looks for; starts with Cypress's FX3 ids.
KAVREL_EXPORT void add_device_id(uint16_t vendor, uint16_t product);
KAVREL_EXPORT bool is_listed_id(uint16_t vendor, uint16_t product);

}  // namespace kavrel::usb

extern "C" {
// C form of add_device_id for hosts that see boards under other ids.
KAVREL_EXPORT void kavrel_usb_add_device_id(uint16_t vendor, uint16_t product);
}
