// How much of the earlier board's DDR one capture or one pattern may take:
// 2^29 words, 2^28 in transceiver mode.
#pragma once

#include <cstdint>

namespace kavrel::brdctl {

constexpr uint64_t ddr_limit_words(int32_t transceivermode) {
    return transceivermode != 0 ? uint64_t{1} << 28 : uint64_t{1} << 29;
}

}  // namespace kavrel::brdctl
