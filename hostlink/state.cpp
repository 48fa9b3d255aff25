#include "hostlink/state.h"

#include <span>

namespace kavrel::hostlink {

State& state() {
    static State s;
    return s;
}

bool vendor_request(bool device_to_host, uint8_t request, uint16_t value, uint16_t index, uint8_t* data,
                    uint32_t count) {
    State& s = state();
    if (!s.open || count > 0xFFFF || (data == nullptr && count > 0)) return false;
    size_t transferred = 0;
    const usb::ControlRequest r{device_to_host ? kVendorIn : kVendorOut, request, value, index};
    return s.open->control(r, {data, count}, kEndpointTimeoutMs, transferred);
}

}  // namespace kavrel::hostlink
