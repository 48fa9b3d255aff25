// hostlink's library state: the one device list ("device object"), the one
// open device and its endpoints.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "kavrel/hostlink.h"
#include "platform/usb/usb.h"

namespace kavrel::hostlink {

// Endpoint time-out of every transfer; never changed.
inline constexpr unsigned kEndpointTimeoutMs = 10000;
inline constexpr uint8_t kVendorOut = 0x40;
inline constexpr uint8_t kVendorIn = 0xC0;

// Waits of a bulk read, and of taking back a cancelled transfer.
inline constexpr unsigned kBulkWaitMs = 3000;

// One overlapped transfer of the hostlink_* functions: its buffer and its
// transfer object live as long as the open device and serve chunk after chunk.
struct Slot {
    std::unique_ptr<usb::TransferMemory> memory;
    std::unique_ptr<usb::BulkTransfer> transfer;
    uint32_t count = 0;
    bool reading = false;
    bool started = false;  // started and not yet waited for
};

struct State {
    bool listed = false;  // a device object exists
    std::vector<std::unique_ptr<usb::DeviceEntry>> devices;
    std::unique_ptr<usb::Device> open;
    std::optional<uint8_t> bulk_in;
    std::optional<uint8_t> bulk_out;
    // Declared after `open`, so they go before the device closes.
    std::unique_ptr<usb::BulkTransfer> read_transfer;  // Read_From_FPGA's, kept across calls
    std::array<Slot, HOSTLINK_SLOTS> slots;
    std::array<uint8_t, 1 << 20> transfer_buffer{};  // staging for the file download
};

State& state();

// Cancels a transfer still in flight and waits until the USB stack gave it back.
void cancel_and_reap(usb::BulkTransfer& transfer);
// Every transfer in flight cancelled and taken back (before a reset or a close).
void cancel_in_flight();
// The device reset, with nothing in flight.
bool reset_device();

// Waits for a started read into `buffer` as Read_From_FPGA waits: up to
// three waits of kBulkWaitMs, the device reset (every transfer in flight
// taken back) and the read started again after each of the first two that
// do not see it end. False when it never ended (it is then taken back);
// `resets` counts the resets made.
bool wait_with_resets(usb::BulkTransfer& transfer, std::span<uint8_t> buffer, int& resets);

// One vendor request on the open device; false when none is open or it failed.
bool vendor_request(bool device_to_host, uint8_t request, uint16_t value, uint16_t index, uint8_t* data,
                    uint32_t count);

}  // namespace kavrel::hostlink
