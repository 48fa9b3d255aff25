// The side-channel bus on port C at pin level: frame format of the register
// devices and their timing (data-in taken at the rising edge, data-out
// changed after the falling edge).
#include <gtest/gtest.h>

#include <vector>

#include "emu/transport/ftdi_transport.h"
#include "kavrel/emu.h"
#include "support/serial_bus_pins.h"
#include "support/virtual_port.h"

namespace {

namespace vt = kavrel::emu::transport;

constexpr int kPortC = 2;
using kavrel::test::clock_byte;
constexpr uint8_t kClock = kavrel::test::kBusClock;
constexpr uint8_t kDataToBoard = kavrel::test::kBusDataToBoard;
constexpr uint8_t kDataFromBoard = kavrel::test::kBusDataFromBoard;
constexpr uint8_t kReleased = kavrel::test::kBusReleased;

class SideChannelBus : public kavrel::test::VirtualPortTest {
protected:
    void SetUp() override {
        VirtualPortTest::SetUp();
        plug_and_open("RE10RARa", 1, kPortC, 4);
    }

    // One frame on select line 0 (bit 3) or 1 (bit 4); returns the bytes
    // the device drove.
    std::vector<uint8_t> frame(int select_line, const std::vector<uint8_t>& bytes) {
        return kavrel::test::clock_frame(board, kPortC, select_line, bytes);
    }
    uint8_t reg(int select_line, uint32_t address) {
        uint8_t v = 0;
        EXPECT_EQ(kavrel_emu_side_register(board, select_line, address, &v), 0);
        return v;
    }
    // Pin bytes whose samples nobody reads.
    void send(const std::vector<uint8_t>& levels) {
        write(levels);
        ASSERT_TRUE(vt::ftdi_purge(board, kPortC, true, false));
    }
};

TEST_F(SideChannelBus, WriteThenReadBackOnEachSelectLine) {
    for (int line : {0, 1}) {
        SCOPED_TRACE(line);
        const uint8_t value = line ? 0xC3 : 0x5A;
        EXPECT_EQ(frame(line, {0x12, 0x34, value}), (std::vector<uint8_t>{0, 0, 0}));
        EXPECT_EQ(reg(line, 0x1234), value);
        EXPECT_EQ(reg(1 - line, 0x1234), line ? 0x5A : 0x00);  // the other device did not see it
        EXPECT_EQ(frame(line, {0x92, 0x34, 0x00}), (std::vector<uint8_t>{0, 0, value}));
    }
}

TEST_F(SideChannelBus, FurtherBytesContinueAtTheNextAddressesAndWrap) {
    frame(0, {0x7F, 0xFF, 0x11, 0x22, 0x33});
    EXPECT_EQ(reg(0, 0x7FFF), 0x11);
    EXPECT_EQ(reg(0, 0x0000), 0x22);
    EXPECT_EQ(reg(0, 0x0001), 0x33);
    EXPECT_EQ(frame(0, {0xFF, 0xFF, 0, 0, 0}), (std::vector<uint8_t>{0, 0, 0x11, 0x22, 0x33}));
}

TEST_F(SideChannelBus, DataOutChangesOnlyAfterTheFallingEdge) {
    ASSERT_EQ(kavrel_emu_side_set_register(board, 0, 0x0005, 0x81), 0);
    std::vector<uint8_t> command{0xF7};
    clock_byte(command, 0xF7, 0x80);
    clock_byte(command, 0xF7, 0x05);
    send(command);
    EXPECT_EQ(pins() & kDataFromBoard, 0);  // zeros during the command
    // Data bits 1, 0 ... 0, 1: each appears with the clock-low byte and holds
    // through the rising edge.
    for (int bit = 7; bit >= 0; --bit) {
        const uint8_t expected = ((0x81 >> bit) & 1) ? kDataFromBoard : 0;
        send({0xF4});
        EXPECT_EQ(pins() & kDataFromBoard, expected) << bit;
        send({0xF5});
        EXPECT_EQ(pins() & kDataFromBoard, expected) << bit;
    }
    send({kReleased});
    EXPECT_EQ(pins() & kDataFromBoard, kDataFromBoard);  // released
}

TEST_F(SideChannelBus, DataInIsTakenAtTheRisingEdgeOnly) {
    // Write 0x3C to 0x0042, flipping the data line while the clock is high.
    std::vector<uint8_t> pins{0xF7};
    clock_byte(pins, 0xF7, 0x00);
    clock_byte(pins, 0xF7, 0x42);
    for (int bit = 7; bit >= 0; --bit) {
        const uint8_t data = ((0x3C >> bit) & 1) ? kDataToBoard : 0;
        const auto low = static_cast<uint8_t>(0xF4 | data);
        const auto high = static_cast<uint8_t>(low | kClock);
        pins.insert(pins.end(), {low, high, static_cast<uint8_t>(high ^ kDataToBoard)});
    }
    pins.push_back(kReleased);
    send(pins);
    EXPECT_EQ(reg(0, 0x0042), 0x3C);
}

TEST_F(SideChannelBus, RaisingTheSelectLineDropsAPartialByte) {
    ASSERT_EQ(kavrel_emu_side_set_register(board, 0, 0x0010, 0xAA), 0);
    std::vector<uint8_t> pins{0xF7};
    clock_byte(pins, 0xF7, 0x00);
    clock_byte(pins, 0xF7, 0x10);
    clock_byte(pins, 0xF7, 0x55);
    pins.resize(pins.size() - 2);  // the last bit never clocks
    pins.push_back(kReleased);
    send(pins);
    EXPECT_EQ(reg(0, 0x0010), 0xAA);
    EXPECT_EQ(frame(0, {0x80, 0x10, 0}), (std::vector<uint8_t>{0, 0, 0xAA}));  // a new frame starts clean
}

TEST_F(SideChannelBus, RegisterAccessChecksItsArguments) {
    uint8_t v = 0;
    EXPECT_EQ(kavrel_emu_side_register(board, 2, 0, &v), -1);
    EXPECT_EQ(kavrel_emu_side_register(board, 0, 0x8000, &v), -1);
    EXPECT_EQ(kavrel_emu_side_register(board, 0, 0, nullptr), -1);
    EXPECT_EQ(kavrel_emu_side_set_register(board + 1, 0, 0, 1), -1);
}

}  // namespace
