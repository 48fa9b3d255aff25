// The bridge's serial engine (mode 2) on a port with nothing behind it:
// pin commands, data shifting in loop-back, commands split across writes
// and commands it does not know.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emu/transport/ftdi_transport.h"
#include "kavrel/emu.h"
#include "support/virtual_port.h"

namespace {

namespace vt = kavrel::emu::transport;
using Bytes = std::vector<uint8_t>;

constexpr int kPortB = 1;
constexpr uint8_t kLoopbackOn = 0x84;

class Mpsse : public kavrel::test::VirtualPortTest {
protected:
    void SetUp() override {
        VirtualPortTest::SetUp();
        plug_and_open("EARLY001", 0, kPortB, 2);
    }
    Bytes answer() { return read(queued()); }
};

TEST_F(Mpsse, SetsThePinsAndTheirDirectionsAndReadsThemBack) {
    write({0x80, 0x12, 0xF0, 0x81});
    // Bits 3..0 are inputs now and read high.
    EXPECT_EQ(state().direction, 0xF0);
    EXPECT_EQ(state().pins, 0x1F);
    EXPECT_EQ(answer(), Bytes{0x1F});
}

struct ShiftCase {
    const char* what;
    Bytes command;
    Bytes answer;
};

class LoopbackShifts : public Mpsse, public ::testing::WithParamInterface<ShiftCase> {};

// In loop-back data in reads data out, so what comes back shows the order
// the engine sends and packs bits in.
TEST_P(LoopbackShifts, PackTheBitsAsTheEngineDoes) {
    Bytes command{0x80, 0xFE, 0xFB, kLoopbackOn};
    command.insert(command.end(), GetParam().command.begin(), GetParam().command.end());
    write(command);
    EXPECT_EQ(answer(), GetParam().answer) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, LoopbackShifts,
    ::testing::Values(ShiftCase{"bytesMsbFirst", {0x31, 0x01, 0x00, 0xA5, 0x3C}, {0xA5, 0x3C}},
                      ShiftCase{"bytesLsbFirst", {0x39, 0x00, 0x00, 0x81}, {0x81}},
                      ShiftCase{"readOnTheRisingEdge", {0x30, 0x00, 0x00, 0x5A}, {0x5A}},
                      // Three bits 1 0 1 from the top of 0xA0, packed from bit 0 up.
                      ShiftCase{"bitsMsbFirst", {0x33, 0x02, 0xA0}, {0x05}},
                      // Three bits 1 0 1 from the bottom of 0x05, packed from bit 7 down.
                      ShiftCase{"bitsLsbFirst", {0x3B, 0x02, 0x05}, {0xA0}},
                      // Reads alone keep data out where the last command left it.
                      ShiftCase{"readOnlyHoldsDataOut", {0x24, 0x01, 0x00}, {0xFF, 0xFF}},
                      ShiftCase{"writeOnlyAnswersNothing", {0x11, 0x00, 0x00, 0x00, 0x8E, 0x03, 0x8F, 0x00, 0x00}, {}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(Mpsse, WithoutLoopbackDataInIsThePin) {
    // Nothing drives data in on this port: it reads high whatever goes out.
    write({0x80, 0xFE, 0xFB, 0x85, 0x31, 0x00, 0x00, 0x00});
    EXPECT_EQ(answer(), Bytes{0xFF});
}

TEST_F(Mpsse, ACommandSplitAcrossWritesRunsOnceItIsWhole) {
    write({kLoopbackOn, 0x31, 0x01});
    write({0x00, 0x12});
    EXPECT_EQ(answer(), Bytes{});
    write({0x34});
    EXPECT_EQ(answer(), (Bytes{0x12, 0x34}));
    write({0x80});
    write({0x55, 0xF0});
    EXPECT_EQ(state().pins, 0x5F);
}

TEST_F(Mpsse, AnUnknownCommandIsAnsweredAndTheNextOneStillRuns) {
    write({0x80, 0x00, 0xFF, 0xAB, 0x4B, 0x81});
    EXPECT_EQ(answer(), (Bytes{0xFA, 0xAB, 0xFA, 0x4B, 0x00}));
}

TEST_F(Mpsse, LeavingForModeZeroReleasesThePins) {
    write({0x80, 0x00, 0xFF});
    ASSERT_TRUE(vt::ftdi_set_bit_mode(board, kPortB, 0, 0));
    ASSERT_TRUE(vt::ftdi_set_bit_mode(board, kPortB, 0xFF, 4));
    EXPECT_EQ(state().pins, 0xFF);
}

}  // namespace
