// KAVREL72BrdCtrl_Altera_Read_Bytes and _Write_Bytes against a virtual
// board: the wire bytes from the bridge's log, bytes written and read back
// over the modelled pins, the register file mirror, and what the port is
// left in on every path.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kavrel/brdctl.h"
#include "kavrel/ftdi_d2xx.h"
#include "spi_wire.h"
#include "support/avalon_bus.h"
#include "support/board_library.h"
#include "support/ftdi_listing.h"

namespace {

using kavrel::test::ExchangeFault;
using kavrel::test::frame_data;
using kavrel::test::kSpiBridgePort;
using kavrel::test::port_log;
using kavrel::test::with_zeros;
using Bytes = std::vector<uint8_t>;

constexpr const char* kPortA = "KAVREL72 A";
// Every pin but bit 2, the input from the bridge, is an output.
constexpr uint8_t kMask = 0xFB;
constexpr uint32_t kBaud = 3000000;
// Added to an FPGA register's address, this gives the bridge address that reaches it.
constexpr uint32_t kMirror = 0x40000000;
// Stands in the record's handle before each test; if it is still there afterwards, no opened
// handle was stored.
constexpr uint32_t kSentinel = 0xDEADBEEF;
// Leaves room for a header full of escapes. At address 0x7D7D7D7D the request takes 12 + 4 bytes,
// and with 4 * 10232 + 10 for the answer that makes 40954 of the 40959 a frame holds.
constexpr size_t kLargestRead = 10232;

class AlteraBytes : public kavrel::test::BoardLibraryTest {
protected:
    void SetUp() override {
        BoardLibraryTest::SetUp();
        board = kavrel_emu_plug("RE10RARa", 1);
        ctx().current_board = -1;  // the byte access makes record 0 current itself
        record().ftdi_handle[kSpiBridgePort] = kSentinel;
    }

    // The size of out is the byte count sent to the bridge, so callers size it first. The defaults
    // describe a working port, and a test overrides just what it is about.
    int32_t read(uint32_t address, Bytes& out, int32_t select = 0, uint8_t mask = kMask, uint32_t baud = kBaud,
                 const char* description = kPortA) {
        return KAVREL72BrdCtrl_Altera_Read_Bytes(description, mask, baud, address, out.data(),
                                                 static_cast<uint32_t>(out.size()), select);
    }
    int32_t write(uint32_t address, const Bytes& data, int32_t select = 0) {
        return KAVREL72BrdCtrl_Altera_Write_Bytes(kPortA, kMask, kBaud, address, data.data(),
                                                  static_cast<uint32_t>(data.size()), select);
    }
    // Looks at the emulated bus directly, without a frame on the wire, so it can check a write
    // independently of the read path.
    Bytes bus(uint32_t address, size_t n) { return kavrel::test::avalon_bus(board, address, n); }
    void set_bus(uint32_t address, const Bytes& data) { kavrel::test::set_avalon_bus(board, address, data); }
    kavrel_emu_ftdi_port port() {
        kavrel_emu_ftdi_port s{};
        EXPECT_EQ(kavrel_emu_ftdi_port_state(board, kSpiBridgePort, &s), 0);
        return s;
    }
    // Every path that opened the port leaves it in mode 0, closed.
    void expect_port_released() {
        const auto s = port();
        EXPECT_EQ(s.mode, FT_BITMODE_RESET);
        EXPECT_EQ(s.open, 0);
    }
    // Stronger than a released port: no reset, no write, nothing logged and the sentinel still in
    // the record, so no open ever got as far as storing a handle.
    void expect_untouched() {
        const auto s = port();
        EXPECT_EQ(s.open, 0);
        EXPECT_EQ(s.resets, 0u);
        EXPECT_EQ(s.writes, 0u);
        EXPECT_TRUE(port_log(board).empty());
        EXPECT_EQ(record().ftdi_handle[kSpiBridgePort], kSentinel);
    }

    int board = -1;
};

TEST_F(AlteraBytes, TheReadOfFourBytesAt0x10OnTheWire) {
    set_bus(0x10, {0x7A, 0x4A, 0x4D, 0x11});
    Bytes out(4, 0xEE);
    ASSERT_EQ(read(0x10, out), 0);
    EXPECT_EQ(out, (Bytes{0x7A, 0x4A, 0x4D, 0x11}));
    // 0x7A starts the packet and 0x7C 0x00 names channel 0. Then come the read code 0x14, a zero,
    // the count 0x0004 and the address, high bytes first, with 0x7B ahead of the last byte. The 26
    // zeros, 4 * 4 + 10, clock the answer in.
    EXPECT_EQ(frame_data(port_log(board)),
              with_zeros({0x7A, 0x7C, 0x00, 0x14, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x7B, 0x10}, 26));

    // Record 0 is current and holds the handle opened; the port was set up
    // and is back in mode 0, closed.
    EXPECT_EQ(ctx().current_board, 0);
    EXPECT_EQ(record().ftdi_handle[kSpiBridgePort], kavrel::test::listed_handle("RE10RARaA"));
    const auto s = port();
    EXPECT_EQ(s.resets, 1u);
    EXPECT_EQ(s.config.in_transfer_size, 65536u);
    EXPECT_EQ(s.config.read_timeout_ms, 2000u);
    EXPECT_EQ(s.config.latency_ms, 16);
    EXPECT_EQ(s.config.baud_rate, kBaud);
    EXPECT_EQ(s.writes, 1u);  // one frame
    expect_port_released();
}

TEST_F(AlteraBytes, ACountOf123IsEscapedInTheHeader) {
    Bytes out(123);
    ASSERT_EQ(read(0, out), 0);
    // 123 is 0x7B, the end marker, so it goes out as 0x7D 0x5B and the header grows to 13 bytes.
    // The answer's room follows the count: 4 * 123 + 10 = 502.
    EXPECT_EQ(frame_data(port_log(board)),
              with_zeros({0x7A, 0x7C, 0x00, 0x14, 0x00, 0x00, 0x7D, 0x5B, 0x00, 0x00, 0x00, 0x7B, 0x00}, 4 * 123 + 10));
}

TEST_F(AlteraBytes, BridgeBytesInThePayloadAreEscapedOnTheWire) {
    ASSERT_EQ(write(0x20, {0x4A, 0x4D}), 0);
    // The payload bytes become 0x4D 0x6A and 0x4D 0x6D. As data follows the address, the end
    // marker 0x7B stands before the last data byte's escape pair, not within the address.
    const Bytes request{0x7A, 0x7C, 0x00, 0x04, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x20, 0x4D, 0x6A, 0x7B, 0x4D, 0x6D};
    EXPECT_EQ(frame_data(port_log(board)), with_zeros(request, 26));
    EXPECT_EQ(bus(0x20, 2), (Bytes{0x4A, 0x4D}));
    EXPECT_EQ(ctx().current_board, 0);
    expect_port_released();
}

// Runs down from 255 to 0, so every byte value crosses the wire once and the data ends in a plain
// 0 unless a tail is given.
Bytes every_value_then(Bytes tail) {
    Bytes b(256);
    for (int v = 0; v < 256; ++v) b[static_cast<size_t>(v)] = static_cast<uint8_t>(255 - v);
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
}

Bytes repeated(size_t n, uint8_t v) { return Bytes(n, v); }

// One write and read back; what becomes the end of the test's name, so it may hold just letters,
// digits and underscores.
struct RoundTrip {
    const char* what;
    uint32_t address;
    Bytes data;
};

class WriteThenRead : public AlteraBytes, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(WriteThenRead, ComeBackThroughTheBridge) {
    const auto& c = GetParam();
    ASSERT_EQ(write(c.address, c.data), 0);
    // Checked on the bus before reading back, as errors in writing and reading could otherwise
    // cancel out.
    EXPECT_EQ(bus(c.address, c.data.size()), c.data);
    // Back in the largest reads that fit.
    Bytes back;
    // A read has less room than a write, so long data comes back in parts: 20456 bytes take one
    // read of 10232 and one of 10224.
    for (size_t at = 0; at < c.data.size(); at += kLargestRead) {
        Bytes part(std::min(kLargestRead, c.data.size() - at), 0xEE);
        ASSERT_EQ(read(c.address + static_cast<uint32_t>(at), part), 0);
        back.insert(back.end(), part.begin(), part.end());
    }
    EXPECT_EQ(back, c.data);
    EXPECT_EQ(ctx().current_board, 0);
    expect_port_released();
}

// The addresses and data are chosen for their escapes. 20456 bytes of 0x4A double to 40912 on the
// wire; with 16 for the escaped header and 26 for the answer that is 40954, still within a frame.
// The write at 0xFFFFFFFE runs past the last 32-bit address.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteThenRead,
    ::testing::Values(RoundTrip{"everyValue", 0x100, every_value_then({})},
                      RoundTrip{"escapedLastBytes", 0x7A7B7C7D, every_value_then({0x4D, 0x7B})},
                      RoundTrip{"single0x7A", 0x4A, {0x7A}}, RoundTrip{"single0x4A", 0x4D4A, {0x4A}},
                      RoundTrip{"acrossTheTop", 0xFFFFFFFE, {0x7D, 0x4D, 0x7C, 0x4A}},
                      // The sizes that always fit one frame, at their worst.
                      RoundTrip{"largestRead", 0x7D7D7D7D, repeated(kLargestRead, 0x7D)},
                      RoundTrip{"largestWrite", 0x4A4A4A4A, repeated(20456, 0x4A)}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(AlteraBytes, TheMirrorReachesTheFpgaRegisters) {
    ASSERT_EQ(write(kMirror + 0x300010, {0x12, 0x34, 0x56, 0x78}), 0);
    uint32_t value = 0;
    ASSERT_EQ(kavrel_emu_register(board, 0x300010, &value), 0);
    // The first byte sent is the register's highest, so the order is big-endian.
    EXPECT_EQ(value, 0x12345678u);
    // The registers' side effects work as over the FX3: a reset pulse, and
    // an identification word made up when it is read.
    ASSERT_EQ(write(kMirror + 0x2000000, {0, 0, 0, 1}), 0);
    // The reset is counted for the pulse as a whole: writing 1 and then 0 gives one board reset,
    // not two.
    ASSERT_EQ(write(kMirror + 0x2000000, {0, 0, 0, 0}), 0);
    EXPECT_EQ(kavrel::test::setting(board, "board_resets"), 1);
    ASSERT_EQ(kavrel_emu_set(board, "family", 0x7), 0);
    ASSERT_EQ(kavrel_emu_set(board, "firmware_version", 0x4A), 0);
    Bytes out(4);
    ASSERT_EQ(read(kMirror + 0x2000010, out), 0);
    // The word carries the family in its lowest four bits and the firmware version above them:
    // 0x4A shifted by four, plus 7, is 0x4A7.
    EXPECT_EQ(out, (Bytes{0x00, 0x00, 0x04, 0xA7}));
}

TEST_F(AlteraBytes, AnIdleOnlyAnswerGives123AndZeros) {
    set_bus(0x10, {1, 2, 3, 4});
    // The fault lasts for two exchanges, the read and the write below; the third exchange works
    // again and shows that the memory kept its bytes.
    ASSERT_EQ(kavrel_emu_fault(board, "spi_idle", 0, 2), 0);
    Bytes out(4, 0xEE);
    EXPECT_EQ(read(0x10, out), KAVREL_NO_START_OF_PACKET);
    // Once an exchange has run without an answer the destination is zeroed, so the 0xEE fill must
    // be gone.
    EXPECT_EQ(out, (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(ctx().current_board, 0);
    expect_port_released();
    // A write the bridge never answered counts as failed, and never happened.
    EXPECT_EQ(write(0x10, {9, 9}), KAVREL_NO_START_OF_PACKET);
    EXPECT_EQ(bus(0x10, 4), (Bytes{1, 2, 3, 4}));
    ASSERT_EQ(read(0x10, out), 0);
    EXPECT_EQ(out, (Bytes{1, 2, 3, 4}));
}

TEST_F(AlteraBytes, NothingAnswersOnSelectLine1) {
    Bytes out(2, 0xEE);
    EXPECT_EQ(read(0, out, 1), KAVREL_NO_START_OF_PACKET);
    EXPECT_EQ(out, (Bytes{0, 0}));
    EXPECT_EQ(ctx().side_channel_select, 1);  // it stays the library's select line
    const Bytes frame = port_log(board);
    frame_data(frame, 0x10);
    for (size_t i = 0; i + 1 < frame.size(); ++i) ASSERT_EQ(frame[i] & 0x08, 0x08) << i;
    expect_port_released();
}

TEST_F(AlteraBytes, TheCallersMaskDecidesWhichPinsDrive) {
    set_bus(0, {0x55});
    Bytes out(1);
    // Without the clock pin as an output the bridge never sees an edge.
    EXPECT_EQ(read(0, out, 0, 0xFA), KAVREL_NO_START_OF_PACKET);
    // 0x0B drives bits 0, 1 and 3 alone: the clock, the data to the bridge and the select pin.
    // That is enough for a full exchange.
    EXPECT_EQ(read(0, out, 0, 0x0B), 0);
    EXPECT_EQ(out, (Bytes{0x55}));
}

TEST_F(AlteraBytes, AFailedOpenReturnsItsStatusAndTouchesNothing) {
    Bytes out(4, 0xEE);
    EXPECT_EQ(read(0x10, out, 0, kMask, kBaud, "KAVREL72 Z"), FT_DEVICE_NOT_FOUND);
    // Unlike an unanswered exchange, a failed open leaves the caller's buffer as it was.
    EXPECT_EQ(out, Bytes(4, 0xEE));
    // Record 0 is made current before the port is opened, so it stays current even when the open
    // fails.
    EXPECT_EQ(ctx().current_board, 0);
    expect_untouched();
}

// The parameter is how many set-up calls succeed before one fails.
class SetUpFailure : public AlteraBytes, public ::testing::WithParamInterface<uint32_t> {};

// The set-up calls in order: reset, transfer sizes, characters, time-outs,
// latency, purge, bit mode, baud rate. Whichever fails, its status comes
// back and the port is reset to mode 0 and closed, with nothing sent.
TEST_P(SetUpFailure, ResetsTheModeAndCloses) {
    // Open and in bit-bang beforehand, so that mode 0 afterwards shows the reset.
    FT_HANDLE h = 0;
    ASSERT_EQ(FT_OpenEx(kPortA, FT_OPEN_BY_DESCRIPTION, &h), FT_OK);
    ASSERT_EQ(FT_SetBitMode(h, 0xFF, FT_BITMODE_SYNC_BITBANG), FT_OK);
    ASSERT_EQ(kavrel_emu_fault(board, "ftdi_config", GetParam(), 1), 0);
    Bytes out(4);
    EXPECT_EQ(read(0x10, out), FT_IO_ERROR);
    EXPECT_EQ(ctx().current_board, 0);
    // The record keeps the handle after the port has been closed, so a handle there does not mean
    // an open port.
    EXPECT_EQ(record().ftdi_handle[kSpiBridgePort], h);
    EXPECT_TRUE(port_log(board).empty());
    expect_port_released();
}

// The upper bound is left out, so this gives 0 to 7, one for each of the eight set-up calls.
INSTANTIATE_TEST_SUITE_P(Steps, SetUpFailure, ::testing::Range(0u, 8u));

TEST_F(AlteraBytes, ARefusedBaudRateResetsTheModeAndCloses) {
    Bytes out(4);
    // The baud rate is the last set-up step, so all the others have been done by the time 0 is
    // refused.
    EXPECT_EQ(read(0x10, out, 0, kMask, 0), FT_INVALID_BAUD_RATE);
    EXPECT_TRUE(port_log(board).empty());
    expect_port_released();
    EXPECT_EQ(ctx().current_board, 0);
}

class ExchangeFailures : public AlteraBytes, public ::testing::WithParamInterface<ExchangeFault> {};

TEST_P(ExchangeFailures, EndTheTransactionAndStillRelease) {
    ASSERT_EQ(kavrel_emu_fault(board, GetParam().fault, 0, 1), 0);
    Bytes out(4);
    EXPECT_EQ(read(0x10, out), GetParam().status);
    expect_port_released();
    EXPECT_EQ(ctx().current_board, 0);
}

INSTANTIATE_TEST_SUITE_P(Faults, ExchangeFailures, ::testing::ValuesIn(kavrel::test::kExchangeFaults));

TEST_F(AlteraBytes, OneFrameHoldsExactlyThisMuch) {
    // Plain header bytes: a read takes 12 + 4r + 10 bytes, a write 12 + n + 26.
    Bytes out(10234);
    // 12 + 4 * 10234 + 10 = 40958 bytes, one below the limit; a further byte to read would add
    // four.
    EXPECT_EQ(read(0, out), 0);
    const Bytes data(40921, 0x01);
    // 12 + 40921 + 26 = 40959 bytes, exactly the limit. 0x01 needs no escape, so each data byte
    // takes one on the wire.
    EXPECT_EQ(write(0, data), 0);
    EXPECT_EQ(bus(40920, 1), (Bytes{0x01}));
}

// The call is a plain function pointer, so its lambdas cannot capture anything and get their
// buffer as an argument.
struct Refusal {
    const char* what;
    int32_t (*call)(Bytes&);
};

class Refusals : public AlteraBytes, public ::testing::WithParamInterface<Refusal> {};

TEST_P(Refusals, Get124BeforeAnythingChanges) {
    // Larger than every count used below, so the counts are refused for their own sake and not for
    // a short buffer.
    Bytes buffer(70000, 0x01);
    EXPECT_EQ(GetParam().call(buffer), KAVREL_BEYOND_LIMITS);
    // Still -1, so the arguments are checked even before record 0 is made current.
    EXPECT_EQ(ctx().current_board, -1);
    expect_untouched();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Refusals,
    ::testing::Values(
        Refusal{"readOneMoreThanFits",
                [](Bytes& b) {
                    // 12 + 4 * 10235 + 10 = 40962 bytes, over the 40959 that fit.
                    return KAVREL72BrdCtrl_Altera_Read_Bytes(kPortA, kMask, kBaud, 0, b.data(), 10235, 0);
                }},
        Refusal{"writeOneMoreThanFits",
                [](Bytes& b) {
                    return KAVREL72BrdCtrl_Altera_Write_Bytes(kPortA, kMask, kBaud, 0, b.data(), 40922, 0);
                }},
        Refusal{"writeBeyondTheHeadersCount",
                [](Bytes& b) {
                    // The header has two bytes for the count, so 65536 would not fit there and
                    // would read as 0.
                    return KAVREL72BrdCtrl_Altera_Write_Bytes(kPortA, kMask, kBaud, 0, b.data(), 65536, 0);
                }},
        Refusal{"readOfNothing",
                [](Bytes& b) { return KAVREL72BrdCtrl_Altera_Read_Bytes(kPortA, kMask, kBaud, 0, b.data(), 0, 0); }},
        Refusal{"noDescription",
                [](Bytes& b) { return KAVREL72BrdCtrl_Altera_Read_Bytes(nullptr, kMask, kBaud, 0, b.data(), 1, 0); }},
        Refusal{"noDestination",
                [](Bytes&) { return KAVREL72BrdCtrl_Altera_Read_Bytes(kPortA, kMask, kBaud, 0, nullptr, 1, 0); }},
        Refusal{"noSource",
                [](Bytes&) { return KAVREL72BrdCtrl_Altera_Write_Bytes(kPortA, kMask, kBaud, 0, nullptr, 1, 0); }}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(AlteraBytes, AnEmptyWriteIsAHeaderOnly) {
    // A null source is fine when the count is 0, whereas a read of nothing is refused.
    EXPECT_EQ(KAVREL72BrdCtrl_Altera_Write_Bytes(kPortA, kMask, kBaud, 0x30, nullptr, 0, 0), 0);
    // With no data after it the address ends the packet, so the end marker moves in front of its
    // last byte. The 26 bytes for the bridge's answer are still clocked.
    EXPECT_EQ(frame_data(port_log(board)),
              with_zeros({0x7A, 0x7C, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x7B, 0x30}, 26));
}

}  // namespace
