// Port A as the virtual bridge logged it, for the SPI-bridge tests: the
// bytes carried by the bit-bang frames the host wrote.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "kavrel/brdctl.h"
#include "kavrel/ftdi_d2xx.h"
#include "support/discovered_board.h"

namespace kavrel::test {

inline constexpr int kSpiBridgePort = 0;

inline std::vector<uint8_t> port_log(int board) { return ftdi_written(board, kSpiBridgePort); }

// The bytes sent followed by the zero bytes that clock the answer in.
inline std::vector<uint8_t> with_zeros(std::vector<uint8_t> bytes, size_t zeros) {
    bytes.insert(bytes.end(), zeros, 0x00);
    return bytes;
}

// A failure of the exchange on the port, and the status it ends with.
struct ExchangeFault {
    const char* fault;
    int32_t status;
};
inline const ExchangeFault kExchangeFaults[] = {
    {"ftdi_write", KAVREL_SHORT_WRITE}, {"ftdi_read_short", KAVREL_SHORT_READ}, {"ftdi_read", FT_IO_ERROR}};

// The data bytes of one frame (idle byte, two bytes per bit, 0xFF): bit 1
// of each clock-high byte, most significant bit first. The frame's shape is
// checked on the way: every byte but the last keeps `asserted` low.
inline std::vector<uint8_t> frame_data(const std::vector<uint8_t>& frame, uint8_t asserted = 0x08) {
    std::vector<uint8_t> out;
    if (frame.size() < 2 || (frame.size() - 2) % 16 != 0) {
        ADD_FAILURE() << "not a frame: " << frame.size() << " bytes";
        return out;
    }
    EXPECT_EQ(frame.back(), 0xFF);
    for (size_t i = 0; i + 1 < frame.size(); ++i)
        if (frame[i] & asserted) {
            ADD_FAILURE() << "select released at byte " << i;
            break;
        }
    out.assign((frame.size() - 2) / 16, 0);
    for (size_t bit = 0; bit < 8 * out.size(); ++bit) {
        const uint8_t low = frame[1 + 2 * bit], high = frame[2 + 2 * bit];
        EXPECT_EQ(low & 0x01, 0) << bit;
        EXPECT_EQ(high, low | 0x01) << bit;
        if (high & 0x02) out[bit / 8] |= static_cast<uint8_t>(0x80 >> (bit % 8));
    }
    return out;
}

}  // namespace kavrel::test
