// The staged uploads' two byte areas (the readback's staging storage):
// the even-numbered bytes of staged data go into the first, the
// odd-numbered into the second.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "brdctl/core/context.h"

namespace kavrel::brdctl {

// Byte pair i of `bytes` lands at index first_pair + i of both areas (a
// last odd byte only in the first). The pairs must fit the areas.
void stage_even_odd(StagingAreas& areas, std::span<const uint8_t> bytes, size_t first_pair = 0);

}  // namespace kavrel::brdctl
