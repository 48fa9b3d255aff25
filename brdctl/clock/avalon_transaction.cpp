/*
 * Lays out a bridge request as header and data in one run of bytes, and tells how many answer
 * bytes belong to it.
 */
#include "brdctl/clock/avalon_transaction.h"

#include <algorithm>

namespace kavrel::brdctl {

std::optional<size_t> encode_avalon_request(const AvalonTransaction& t, std::span<const uint8_t> data,
                                            std::span<uint8_t> out) {
    const size_t length = kAvalonHeaderBytes + data.size();
    // Checked before the first store, so a buffer that is too small stays untouched.
    if (out.size() < length) return std::nullopt;
    // Shifting gives the byte order whatever the host's own: count 0x0102 and address 0x00012345
    // go out as 01 02 00 01 23 45.
    const uint8_t header[kAvalonHeaderBytes] = {t.code,
                                                0,
                                                static_cast<uint8_t>(t.count >> 8),
                                                static_cast<uint8_t>(t.count),
                                                static_cast<uint8_t>(t.address >> 24),
                                                static_cast<uint8_t>(t.address >> 16),
                                                static_cast<uint8_t>(t.address >> 8),
                                                static_cast<uint8_t>(t.address)};
    std::copy_n(header, kAvalonHeaderBytes, out.begin());
    std::copy(data.begin(), data.end(), out.begin() + kAvalonHeaderBytes);
    return length;
}

size_t avalon_response_length(const AvalonTransaction& t) {
    // Every code other than kAvalonRead is taken as a write.
    return t.code == kAvalonRead ? t.count : kAvalonWriteResponseBytes;
}

}  // namespace kavrel::brdctl
