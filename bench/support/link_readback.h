// A whole readback of the capture armed on board record 0, call after call,
// each call's chunks fed by a model of the link.
#pragma once

#include <cstdint>

#include "brdctl/adc/readback.h"

namespace kavrel::bench {

// 0, or the status of the call that failed.
int32_t read_over_link(const brdctl::ReadbackRequest& request, double bytes_per_second, uint32_t depth);

}  // namespace kavrel::bench
