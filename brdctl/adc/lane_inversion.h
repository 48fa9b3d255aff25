// The lane inversion word both session configurations write: with
// individual inversion the session's bit mask (one bit per lane), otherwise
// all eight lanes for the value 1, else none.
#pragma once

#include <cstdint>

namespace kavrel::brdctl {

inline uint32_t lane_inversion_mask(int32_t individual_inversion, int32_t invert_data) {
    constexpr uint32_t kAllLanes = 0xFF;
    if (individual_inversion == 1) return static_cast<uint32_t>(invert_data);
    if (individual_inversion == 0 && invert_data == 1) return kAllLanes;
    return 0;
}

}  // namespace kavrel::brdctl
