/*
 * Splits a byte run by even and odd position; five bytes at first_pair 2 fill indexes 2 to 4 of
 * areas[0], 2 and 3 of areas[1].
 */
#include "brdctl/dac/staging.h"

namespace kavrel::brdctl {

void stage_even_odd(StagingAreas& areas, std::span<const uint8_t> bytes, size_t first_pair) {
    uint8_t* even = areas[0] + first_pair;
    uint8_t* odd = areas[1] + first_pair;
    const size_t pairs = bytes.size() / 2;
    for (size_t i = 0; i < pairs; ++i) {
        even[i] = bytes[2 * i];
        odd[i] = bytes[2 * i + 1];
    }
    if (bytes.size() % 2) even[pairs] = bytes.back();
}

}  // namespace kavrel::brdctl
