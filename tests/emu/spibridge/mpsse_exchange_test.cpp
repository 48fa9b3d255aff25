// The SPI bridge of an earlier board clocked by the serial engine, written
// out by hand as the earlier board's library sends it: select with the clock
// low, the request, one clock pulse, the answer clocked in, seven pulses.
#include <gtest/gtest.h>

#include <vector>

#include "emu/transport/ftdi_transport.h"
#include "kavrel/emu.h"
#include "support/avalon_bus.h"
#include "support/virtual_port.h"

namespace {

namespace vt = kavrel::emu::transport;
using Bytes = std::vector<uint8_t>;

using kavrel::test::kRead4At0x10;

constexpr int kPortA = 0;
constexpr uint8_t kIdle = kavrel::test::kBridgeIdle;
const Bytes kPinPulse{0x80, 0xF7, 0xFB, 0x80, 0xF6, 0xFB};
const Bytes kClockPulse{0x8E, 0x00};
const Bytes kAnswer{kIdle, kIdle, 0x7A, 0x11, 0x22, 0x33, 0x7B, 0x44, kIdle, kIdle};

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class MpsseBridge : public kavrel::test::VirtualPortTest {
protected:
    void SetUp() override {
        VirtualPortTest::SetUp();
        plug_and_open("EARLY001", 0, kPortA, 2);
        write({0x80, 0xFF, 0xFB});
        kavrel::test::set_avalon_bus(board, 0x10, {0x11, 0x22, 0x33, 0x44});
    }
    // One exchange; `pulse` goes between the request and the answer.
    Bytes exchange(const Bytes& request, const Bytes& pulse, size_t answer_bytes = kAnswer.size()) {
        const auto last = static_cast<uint16_t>(request.size() - 1);
        const auto last_in = static_cast<uint16_t>(answer_bytes - 1);
        write(Bytes{0x80, 0xF6, 0xFB, 0x11, static_cast<uint8_t>(last), static_cast<uint8_t>(last >> 8)} + request +
              pulse + Bytes{0x24, static_cast<uint8_t>(last_in), static_cast<uint8_t>(last_in >> 8), 0x87});
        Bytes answer(answer_bytes);
        size_t got = 0;
        EXPECT_TRUE(vt::ftdi_read(board, kPortA, answer, got));
        EXPECT_EQ(got, answer_bytes);
        for (int i = 0; i < 7; ++i) write(kPinPulse);
        return answer;
    }
};

TEST_F(MpsseBridge, OnePulseAfterTheRequestAlignsTheAnswer) {
    EXPECT_EQ(exchange(kRead4At0x10, kPinPulse), kAnswer);
}

TEST_F(MpsseBridge, AClockCommandIsThePulseToo) {
    EXPECT_EQ(exchange(kRead4At0x10, kClockPulse), kAnswer);
}

TEST_F(MpsseBridge, WithoutThePulseTheAnswerIsOneBitOff) {
    EXPECT_NE(exchange(kRead4At0x10, {}), kAnswer);
}

// The seven pulses after the answer complete the bridge's last byte, so the
// next exchange in the same frame starts on a byte boundary.
TEST_F(MpsseBridge, ExchangesFollowEachOtherInOneFrame) {
    EXPECT_EQ(exchange(kRead4At0x10, kPinPulse), kAnswer);
    EXPECT_EQ(exchange(kRead4At0x10, kPinPulse), kAnswer);
}

}  // namespace
