// The board's two serial buses (side channel on port C, SPI bridge on port
// A) at pin level, as the emu tests drive them through the virtual ports in
// synchronous bit-bang: bit 0 clock (idles high), bit 1 data to the board,
// bit 2 data from the board, bits 3 and 4 the active-low select lines.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "emu/transport/ftdi_transport.h"

namespace kavrel::test {

inline constexpr uint8_t kBusClock = 0x01;
inline constexpr uint8_t kBusDataToBoard = 0x02;
inline constexpr uint8_t kBusDataFromBoard = 0x04;
inline constexpr uint8_t kBusReleased = 0xFF;

// All pins high but the select line's: 0xF7 for line 0, 0xEF for line 1.
inline uint8_t bus_asserted(int select_line) { return static_cast<uint8_t>(~(select_line == 1 ? 0x10 : 0x08)); }

// Pin bytes that clock one byte out MSB first with the given select line
// asserted: data set while the clock is low, held through the rising edge.
inline void clock_byte(std::vector<uint8_t>& pins, uint8_t asserted, uint8_t byte) {
    for (int bit = 7; bit >= 0; --bit) {
        const uint8_t data = ((byte >> bit) & 1) ? kBusDataToBoard : 0;
        const auto low = static_cast<uint8_t>((asserted & ~(kBusDataToBoard | kBusClock)) | data);
        pins.push_back(low);
        pins.push_back(low | kBusClock);
    }
}

// One frame on the select line; returns the bytes the device drove, read at
// the sample taken just before each rising edge.
inline std::vector<uint8_t> clock_frame(int board, int port, int select_line, const std::vector<uint8_t>& bytes) {
    namespace vt = kavrel::emu::transport;
    const uint8_t asserted = bus_asserted(select_line);
    std::vector<uint8_t> pins{asserted};
    for (uint8_t b : bytes) clock_byte(pins, asserted, b);
    pins.push_back(kBusReleased);
    size_t n = 0;
    EXPECT_TRUE(vt::ftdi_write(board, port, pins, n));
    std::vector<uint8_t> samples(pins.size());
    EXPECT_TRUE(vt::ftdi_read(board, port, samples, n));
    EXPECT_EQ(n, pins.size());
    std::vector<uint8_t> received(bytes.size(), 0);
    for (size_t i = 0; i < 8 * bytes.size(); ++i)
        if (samples[2 + 2 * i] & kBusDataFromBoard) received[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
    return received;
}

}  // namespace kavrel::test
