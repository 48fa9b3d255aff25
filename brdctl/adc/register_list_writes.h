// The host's own register list ("register_config") as both session
// configurations carry it out: each triple printed to standard output, then
// written with its own byte count.
#pragma once

#include <cstdint>
#include <span>

#include "brdctl/adc/structured_values.h"

namespace kavrel::brdctl {

// Stops at the first failing write and returns its status.
int32_t print_and_write_register_list(std::span<const RegisterTriple> triples);

}  // namespace kavrel::brdctl
