/*
 * Converts between data bytes and pin states, most significant bit first, with encode_frame and
 * decode_frame relying on the same layout of one idle byte and then a clock-low and clock-high
 * pair for each bit.
 */
#include "brdctl/core/bitbang_frame.h"

namespace kavrel::brdctl {

namespace {
constexpr uint8_t kClock = 0x01;
constexpr uint8_t kDataOut = 0x02;
constexpr uint8_t kDataIn = 0x04;
constexpr uint8_t kSelect0 = 0x08;
constexpr uint8_t kSelect1 = 0x10;
constexpr uint8_t kReleased = 0xFF;
// Position 0 is the idle byte and 1 the first clock-low byte, so the first bit is sampled at 2.
constexpr size_t kFirstSample = 2;

uint8_t select_bit(int32_t select_line) { return select_line == 1 ? kSelect1 : kSelect0; }

}  // namespace

void encode_frame(std::span<const uint8_t> data, int32_t select_line, std::span<uint8_t> frame) {
    const auto idle = static_cast<uint8_t>(~select_bit(select_line));
    size_t at = 0;
    frame[at++] = idle;
    for (uint8_t byte : data) {
        for (int bit = 7; bit >= 0; --bit) {
            const auto low = static_cast<uint8_t>((((byte >> bit) & 1) ? idle : idle & ~kDataOut) & ~kClock);
            frame[at++] = low;
            frame[at++] = low | kClock;
        }
    }
    frame[at] = kReleased;
}

void decode_frame(std::span<const uint8_t> samples, std::span<uint8_t> out) {
    size_t at = kFirstSample;
    for (uint8_t& byte : out) {
        byte = 0;
        for (int bit = 7; bit >= 0; --bit, at += 2)
            if (samples[at] & kDataIn) byte |= static_cast<uint8_t>(1u << bit);
    }
}

}  // namespace kavrel::brdctl
