/*
 * Parses an FX3 boot image in one forward pass. `at` marks the next unread byte, each length is
 * checked before the bytes behind it are read, and sections reach the caller only once the
 * checksum matches.
 */
#include "hostlink/fx3_image.h"

namespace kavrel::hostlink {

namespace {
constexpr uint8_t kImageTypeWithChecksum = 0xB0;

// The caller has checked that 4 bytes exist at `at`. The casts come before the shifts so that a
// high top byte does not shift into an int's sign bit.
uint32_t le32(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
}  // namespace

std::optional<Fx3Image> parse_fx3_image(std::span<const uint8_t> bytes) {
    if (bytes.size() < 4 || bytes[0] != 'C' || bytes[1] != 'Y' || bytes[3] != kImageTypeWithChecksum)
        return std::nullopt;
    Fx3Image image{(bytes[2] & 1) == 0, 0, {}};
    uint32_t checksum = 0;
    size_t at = 4;
    for (;;) {
        if (bytes.size() - at < 8) return std::nullopt;
        const uint32_t words = le32(bytes, at);
        const uint32_t address = le32(bytes, at + 4);
        at += 8;
        if (words == 0) {
            image.entry = address;
            break;
        }
        // Dividing what is left, instead of multiplying `words`, keeps a huge length from
        // overflowing the comparison.
        if ((bytes.size() - at) / 4 < words) return std::nullopt;
        const size_t length = size_t{words} * 4;
        for (size_t i = 0; i < length; i += 4) checksum += le32(bytes, at + i);
        image.sections.push_back({address, {bytes.begin() + at, bytes.begin() + at + length}});
        at += length;
    }
    if (bytes.size() - at < 4 || le32(bytes, at) != checksum) return std::nullopt;
    return image;
}

}  // namespace kavrel::hostlink
