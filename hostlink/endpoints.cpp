/*
 * Picks the transfer endpoints in one pass over an interface's endpoint list, entry 0 serving only
 * for the control check.
 */
#include "hostlink/endpoints.h"

namespace kavrel::hostlink {

EndpointChoice choose_endpoints(const std::vector<usb::Endpoint>& endpoints) {
    EndpointChoice choice{!endpoints.empty() && endpoints[0].type() == usb::kTransferControl, {}, {}};
    for (size_t i = 1; i < endpoints.size(); ++i) {
        const auto& e = endpoints[i];
        if (e.type() != usb::kTransferBulk) continue;
        // Bulk endpoints 0x81, 0x01, 0x82, 0x02 in this order give IN 0x82 and OUT 0x01.
        if (e.is_in())
            choice.bulk_in = e.address;
        else if (!choice.bulk_out)
            choice.bulk_out = e.address;
    }
    return choice;
}

}  // namespace kavrel::hostlink
