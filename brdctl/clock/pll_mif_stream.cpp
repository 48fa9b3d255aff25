#include "brdctl/clock/pll_mif_stream.h"

namespace kavrel::brdctl {

namespace {

void put_word(uint8_t* at, uint32_t word) {
    at[0] = static_cast<uint8_t>(word >> 8);
    at[1] = static_cast<uint8_t>(word);
}

}  // namespace

size_t pack_mif_stream(std::span<const int32_t> words, MifStream& out) {
    const size_t count = words.size() < kMaxMifWords ? words.size() : kMaxMifWords;
    const size_t padded = count + count % 2;
    for (size_t k = 0; k < padded; k += 2) {
        const uint32_t low = static_cast<uint32_t>(words[k]) & 0xFFFF;
        const uint32_t high = k + 1 < count ? static_cast<uint32_t>(words[k + 1]) & 0xFFFF : 0;
        put_word(&out[2 * k], high);
        put_word(&out[2 * k + 2], low);
    }
    return 2 * padded;
}

}  // namespace kavrel::brdctl
