/*
 * Packs a table of 16-bit words pairwise into 32-bit register words for the MIF memory, leaving
 * out whatever lies beyond kMaxMifWords.
 */
#include "brdctl/clock/pll_mif_stream.h"

#include "brdctl/core/registers.h"

namespace kavrel::brdctl {

size_t pack_mif_stream(std::span<const int32_t> words, MifStream& out) {
    const size_t count = words.size() < kMaxMifWords ? words.size() : kMaxMifWords;
    const size_t padded = count + count % 2;
    for (size_t k = 0; k < padded; k += 2) {
        const uint32_t low = static_cast<uint32_t>(words[k]) & 0xFFFF;
        // Words 1, 2, 3 become 0x00020001 and 0x00000003, and the return value is 8.
        const uint32_t high = k + 1 < count ? static_cast<uint32_t>(words[k + 1]) & 0xFFFF : 0;
        put_register_value(high << 16 | low, std::span<uint8_t, kRegisterBytes>(&out[2 * k], kRegisterBytes));
    }
    return 2 * padded;
}

}  // namespace kavrel::brdctl
