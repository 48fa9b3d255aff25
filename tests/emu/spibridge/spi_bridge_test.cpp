// The virtual SPI bridge on port A at pin level: the host's bytes decoded
// through both layers into bus transactions, the answers byte for byte,
// the select lines, the "spi_idle" fault, the bus and its register mirror.
// Requests are written out by hand here, independent of the board library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kavrel/emu.h"
#include "support/avalon_bus.h"
#include "support/serial_bus_pins.h"
#include "support/virtual_port.h"

namespace {

using Bytes = std::vector<uint8_t>;
using kavrel::test::kRead4At0x10;

constexpr int kPortA = 0;
constexpr uint8_t kIdle = kavrel::test::kBridgeIdle;
constexpr uint32_t kMirror = 0x40000000;

Bytes then(Bytes b, size_t zeros) {
    b.insert(b.end(), zeros, 0x00);
    return b;
}

Bytes idle_then(Bytes answer, size_t total) {
    answer.insert(answer.begin(), 2, kIdle);
    answer.resize(total, kIdle);
    return answer;
}

class SpiBridgeBus : public kavrel::test::VirtualPortTest {
protected:
    void SetUp() override {
        VirtualPortTest::SetUp();
        plug_and_open("RE10RARa", 1, kPortA, 4);
    }

    // One frame on select line 0 (bit 3) or 1 (bit 4); returns the bytes
    // the bridge drove.
    Bytes frame(const Bytes& bytes, int select_line = 0) {
        return kavrel::test::clock_frame(board, kPortA, select_line, bytes);
    }
    // What the bridge sent after the request, while `zeros` zero bytes were clocked.
    Bytes exchange(const Bytes& request, size_t zeros = 26) {
        const Bytes all = frame(then(request, zeros));
        return Bytes(all.end() - static_cast<std::ptrdiff_t>(zeros), all.end());
    }
    Bytes bus(uint32_t address, size_t n) { return kavrel::test::avalon_bus(board, address, n); }
    void set_bus(uint32_t address, const Bytes& data) { kavrel::test::set_avalon_bus(board, address, data); }
};

TEST_F(SpiBridgeBus, AReadIsAnsweredInBothEncodingsAfterTwoIdleBytes) {
    set_bus(0x10, {0x7A, 0x4A, 0x4D, 0x7D});
    const Bytes all = frame(then(kRead4At0x10, 26));
    // Idle fill while the request comes in.
    EXPECT_EQ(Bytes(all.begin(), all.begin() + 12), Bytes(12, kIdle));
    EXPECT_EQ(Bytes(all.begin() + 12, all.end()),
              idle_then({0x7A, 0x7D, 0x5A, 0x4D, 0x6A, 0x4D, 0x6D, 0x7B, 0x7D, 0x5D}, 26));
}

TEST_F(SpiBridgeBus, AWriteStoresItsDataAndAnswersTheCount) {
    // Write 4A 4D at 0x20: header 04 00 00 02 00 00 00 20.
    EXPECT_EQ(exchange({0x7A, 0x7C, 0x00, 0x04, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x20, 0x4D, 0x6A, 0x7B, 0x4D,
                        0x6D}),
              idle_then({0x7A, 0x84, 0x00, 0x00, 0x7B, 0x02}, 26));
    EXPECT_EQ(bus(0x1F, 4), (Bytes{0x00, 0x4A, 0x4D, 0x00}));
}

struct DecodeCase {
    const char* what;
    Bytes request;
    Bytes answer;         // after the two idle bytes
    uint32_t address;     // where the bus changed ...
    Bytes stored;         // ... to this
};

class Decoding : public SpiBridgeBus, public ::testing::WithParamInterface<DecodeCase> {};

TEST_P(Decoding, FollowsBothLayers) {
    const auto& c = GetParam();
    const Bytes got = exchange(c.request);
    EXPECT_EQ(got, c.answer.empty() ? Bytes(26, kIdle) : idle_then(c.answer, 26));
    if (!c.stored.empty()) {
        EXPECT_EQ(bus(c.address, c.stored.size()), c.stored);
    }
}

const Bytes kWrote1{0x7A, 0x84, 0x00, 0x00, 0x7B, 0x01};

INSTANTIATE_TEST_SUITE_P(
    Cases, Decoding,
    ::testing::Values(
        DecodeCase{"bytesBeforeTheStartIgnored",
                   {0x00, 0x7B, 0xFF, 0x7A, 0x7C, 0x00, 0x04, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x30, 0x7B, 0x55},
                   kWrote1, 0x30, {0x55}},
        DecodeCase{"idleInsideAPacketDropped",
                   {0x7A, 0x4A, 0x7C, 0x00, 0x04, 0x4A, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x31, 0x4A, 0x7B, 0x4A,
                    0x56},
                   kWrote1, 0x31, {0x56}},
        DecodeCase{"aNewStartDropsTheUnfinishedPacket",
                   {0x7A, 0x7C, 0x00, 0x04, 0x00, 0x7A, 0x7C, 0x00, 0x04, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x32,
                    0x7B, 0x57},
                   kWrote1, 0x32, {0x57}},
        // An escaped start (through either layer) is data, not a start.
        DecodeCase{"escapesInBothLayers",
                   {0x7A, 0x7C, 0x7D, 0x5A, 0x04, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x33, 0x7D, 0x5A, 0x7B, 0x4D,
                    0x6A},
                   {0x7A, 0x84, 0x00, 0x00, 0x7B, 0x02}, 0x33, {0x7A, 0x4A}},
        DecodeCase{"fewerDataBytesThanCounted",
                   {0x7A, 0x7C, 0x00, 0x04, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x34, 0x11, 0x7B, 0x22},
                   {0x7A, 0x84, 0x00, 0x00, 0x7B, 0x02}, 0x34, {0x11, 0x22, 0x00}},
        DecodeCase{"moreDataBytesThanCounted",
                   {0x7A, 0x7C, 0x00, 0x04, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x35, 0x11, 0x7B, 0x22},
                   kWrote1, 0x35, {0x11, 0x00}},
        DecodeCase{"otherCodesTouchNothing",
                   {0x7A, 0x7C, 0x00, 0x7D, 0x5F, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x36, 0x7B, 0x22},
                   {0x7A, 0xFF, 0x00, 0x00, 0x7B, 0x00}, 0x36, {0x00}},
        DecodeCase{"shorterThanAHeader", {0x7A, 0x7C, 0x00, 0x14, 0x00, 0x00, 0x7B, 0x04}, {}, 0, {}},
        DecodeCase{"aReadOfNothing", {0x7A, 0x7C, 0x00, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x7B, 0x10}, {},
                   0, {}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(SpiBridgeBus, OnlySelectLine0ReachesTheBridge) {
    set_bus(0x10, {1, 2, 3, 4});
    EXPECT_EQ(frame(then(kRead4At0x10, 26), 1), Bytes(38, 0xFF));
    // Nor did it see the request.
    EXPECT_EQ(frame(Bytes(26, 0x00)), Bytes(26, kIdle));
}

TEST_F(SpiBridgeBus, TheAnswerRunsOnIntoTheNextFrame) {
    set_bus(0x10, {1, 2, 3, 4});
    EXPECT_EQ(frame(kRead4At0x10), Bytes(12, kIdle));
    EXPECT_EQ(frame(Bytes(10, 0x00)), idle_then({0x7A, 0x01, 0x02, 0x03, 0x7B, 0x04}, 10));
}

TEST_F(SpiBridgeBus, SpiIdleSwallowsTransactionsWhole) {
    ASSERT_EQ(kavrel_emu_fault(board, "spi_idle", 1, 1), 0);
    set_bus(0x10, {1, 2, 3, 4});
    const Bytes write_9_at_0x10{0x7A, 0x7C, 0x00, 0x04, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x10, 0x7B, 0x09};
    EXPECT_EQ(exchange(kRead4At0x10), idle_then({0x7A, 0x01, 0x02, 0x03, 0x7B, 0x04}, 26));
    EXPECT_EQ(exchange(write_9_at_0x10), Bytes(26, kIdle));
    EXPECT_EQ(bus(0x10, 1), (Bytes{0x01}));  // not executed either
    EXPECT_EQ(exchange(write_9_at_0x10), idle_then(kWrote1, 26));
    EXPECT_EQ(bus(0x10, 1), (Bytes{0x09}));
}

TEST_F(SpiBridgeBus, TheEarlierBoardHasTheBridgeToo) {
    plug_and_open("EARLY001", 0, kPortA, 4);
    set_bus(0x10, {0x5A});
    EXPECT_EQ(exchange({0x7A, 0x7C, 0x00, 0x14, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x7B, 0x10}, 14),
              idle_then({0x7A, 0x7B, 0x5A}, 14));
}

TEST_F(SpiBridgeBus, MemoryReadsZeroUntilWrittenAndWrapsAtTheTop) {
    EXPECT_EQ(bus(0x12345678, 3), Bytes(3, 0));
    set_bus(0xFFFFFFFE, {1, 2, 3, 4});
    EXPECT_EQ(bus(0, 2), (Bytes{3, 4}));
    EXPECT_EQ(bus(0xFFFFFFFF, 2), (Bytes{2, 3}));
    // Across a page boundary of the sparse store.
    set_bus(0x0FFF, {7, 8});
    EXPECT_EQ(bus(0x0FFE, 4), (Bytes{0, 7, 8, 0}));
    uint8_t b = 0;
    EXPECT_EQ(kavrel_emu_avalon_read(-1, 0, &b, 1), -1);
    EXPECT_EQ(kavrel_emu_avalon_read(board, 0, nullptr, 1), -1);
    EXPECT_EQ(kavrel_emu_avalon_write(board, 0, nullptr, 1), -1);
    EXPECT_EQ(kavrel_emu_avalon_write(board, 0, nullptr, 0), 0);
}

TEST_F(SpiBridgeBus, TheMirrorMapsBytesOntoRegistersMostSignificantFirst) {
    auto reg = [&](uint32_t address) {
        uint32_t v = 0;
        EXPECT_EQ(kavrel_emu_register(board, address, &v), 0);
        return v;
    };
    set_bus(kMirror + 0x300000, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88});
    EXPECT_EQ(reg(0x300000), 0x11223344u);
    EXPECT_EQ(reg(0x300004), 0x55667788u);
    // Parts of registers change only their own bytes.
    set_bus(kMirror + 0x300003, {0xA0, 0xB0});
    EXPECT_EQ(reg(0x300000), 0x112233A0u);
    EXPECT_EQ(reg(0x300004), 0xB0667788u);
    EXPECT_EQ(bus(kMirror + 0x300002, 3), (Bytes{0x33, 0xA0, 0xB0}));
    // The last byte before the mirror and the first after it are memory.
    set_bus(kMirror - 1, {0xC1, 0xC2});
    EXPECT_EQ(bus(kMirror - 1, 1), (Bytes{0xC1}));
    EXPECT_EQ(reg(0) >> 24, 0xC2u);
    set_bus(kMirror + 0x10000000, {0xD1});
    EXPECT_EQ(reg(0x10000000), 0u);
    EXPECT_EQ(bus(kMirror + 0x10000000, 1), (Bytes{0xD1}));
}

}  // namespace
