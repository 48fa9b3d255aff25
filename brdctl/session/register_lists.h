// The host's own register list ("register_config") as both session
// configurations carry it out or show it, and the lane inversion word they
// both write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "brdctl/session/structured_values.h"

namespace kavrel::brdctl {

// "\nconfigreg[g] = 0x...\nconfigval[g] = ...\nconfigval_byte[g] = ...".
void print_register_triple(std::size_t index, const RegisterTriple& triple);

// Each triple printed to standard output, then written with its own byte
// count; stops at the first failing write and returns its status.
int32_t print_and_write_register_list(std::span<const RegisterTriple> triples);

// With individual inversion the session's bit mask (one bit per lane),
// otherwise all eight lanes for the value 1, else none.
inline uint32_t lane_inversion_mask(int32_t individual_inversion, int32_t invert_data) {
    constexpr uint32_t kAllLanes = 0xFF;
    if (individual_inversion == 1) return static_cast<uint32_t>(invert_data);
    if (individual_inversion == 0 && invert_data == 1) return kAllLanes;
    return 0;
}

}  // namespace kavrel::brdctl
