/*
 * Checks how a list of address and type pairs is reduced to a control flag and at most one bulk
 * endpoint per direction.
 */
#include <gtest/gtest.h>

#include "hostlink/endpoints.h"

namespace {

using kavrel::hostlink::choose_endpoints;
using kavrel::usb::Endpoint;

TEST(EndpointChoice, LastBulkInAndFirstBulkOutWin) {
    // Both 0x81 and 0x84 are bulk IN and the later is kept; of 0x02 and 0x05 the earlier is.
    const auto c = choose_endpoints({{0x00, 0}, {0x81, 2}, {0x02, 2}, {0x83, 3}, {0x84, 2}, {0x05, 2}});
    EXPECT_TRUE(c.has_control);
    EXPECT_EQ(c.bulk_in, 0x84);
    EXPECT_EQ(c.bulk_out, 0x02);
}

TEST(EndpointChoice, MissingEndpointsStayUnset) {
    const auto none = choose_endpoints({});
    EXPECT_FALSE(none.has_control);
    const auto no_bulk = choose_endpoints({{0x00, 0}, {0x81, 3}});
    EXPECT_TRUE(no_bulk.has_control);
    EXPECT_FALSE(no_bulk.bulk_in);
    EXPECT_FALSE(no_bulk.bulk_out);
    // The first entry is the control endpoint even when it is bulk-typed by mistake.
    EXPECT_FALSE(choose_endpoints({{0x81, 2}}).bulk_in);
}

}  // namespace
