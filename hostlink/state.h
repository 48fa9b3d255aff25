// hostlink's library state: the one device list ("device object"), the one
// open device and its endpoints.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/usb/usb.h"

namespace kavrel::hostlink {

// Endpoint time-out of every transfer; never changed.
inline constexpr unsigned kEndpointTimeoutMs = 10000;
inline constexpr uint8_t kVendorOut = 0x40;
inline constexpr uint8_t kVendorIn = 0xC0;

struct State {
    bool listed = false;  // a device object exists
    std::vector<std::unique_ptr<usb::DeviceEntry>> devices;
    std::unique_ptr<usb::Device> open;
    std::optional<uint8_t> bulk_in;
    std::optional<uint8_t> bulk_out;
    std::array<uint8_t, 1 << 20> transfer_buffer{};  // staging for the file download
};

State& state();

// One vendor request on the open device; false when none is open or it failed.
bool vendor_request(bool device_to_host, uint8_t request, uint16_t value, uint16_t index, uint8_t* data,
                    uint32_t count);

}  // namespace kavrel::hostlink
