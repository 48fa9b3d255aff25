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

// An overlapped bulk transfer on one endpoint (IN or OUT by its address).
// Once it has ended it can be started again, so one transfer object serves
// chunk after chunk.
class BulkTransfer {
public:
    virtual ~BulkTransfer() = default;
    // Starts reading into the buffer, or sending it; the transfer itself
    // gives up after timeout_ms. False when it could not be started.
    virtual bool start(std::span<uint8_t> buffer, unsigned timeout_ms) = 0;
    // True when the transfer ended within the time-out (and was not aborted).
    virtual bool wait(unsigned timeout_ms) = 0;
    // Still owned by the USB stack (started, not yet given back).
    virtual bool pending() const = 0;
    // Cancels a pending transfer; a wait then takes it back.
    virtual void abort() = 0;
    // False when the transfer failed or was aborted; else the bytes moved.
    virtual bool finish(size_t& transferred) = 0;
};

// Memory for transfer buffers, valid while its device is open.
class TransferMemory {
public:
    virtual ~TransferMemory() = default;
    virtual std::span<uint8_t> bytes() = 0;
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
    virtual std::unique_ptr<BulkTransfer> bulk_transfer(uint8_t endpoint) = 0;
    // `bytes` of buffer memory: the kernel's DMA-able memory where it offers
    // it, else ordinary memory.
    virtual std::unique_ptr<TransferMemory> transfer_memory(size_t bytes) = 0;
    // The speed the device enumerated at, in Mbit/s (5000: SuperSpeed).
    virtual unsigned speed_mbps() const = 0;
    // Port reset; the device stays open.
    virtual bool reset() = 0;
};

// A listed device; opening it may fail (it left, or is in use).
class DeviceEntry {
public:
    virtual ~DeviceEntry() = default;
    // Without claiming the interface only control transfers work, but they
    // work while another program holds the interface.
    virtual std::unique_ptr<Device> open(bool claim_interface) = 0;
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
