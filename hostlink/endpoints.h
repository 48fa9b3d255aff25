// Which endpoints of the open interface the transfers use.
#pragma once

#include <optional>
#include <vector>

#include "platform/usb/usb.h"

namespace kavrel::hostlink {

struct EndpointChoice {
    bool has_control;              // the list starts with the control endpoint
    std::optional<uint8_t> bulk_in;   // the last bulk IN endpoint after the control one
    std::optional<uint8_t> bulk_out;  // the first bulk OUT endpoint
};

EndpointChoice choose_endpoints(const std::vector<usb::Endpoint>& endpoints);

}  // namespace kavrel::hostlink
