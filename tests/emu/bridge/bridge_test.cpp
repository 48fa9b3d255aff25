// The virtual FTDI bridge as the FTDI layer's backend reaches it: listing,
// port state, bit modes, the receive queue, the write log and the faults.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emu/transport/ftdi_transport.h"
#include "kavrel/emu.h"
#include "support/virtual_port.h"

namespace {

namespace vt = kavrel::emu::transport;
using kavrel::test::ftdi_written;

// Exercises the emulated FTDI bridge through the vt calls that move data, while the kavrel_emu
// calls plug boards, change settings, arm faults and read logs. The fixture plugs one board and
// leaves port B closed; a test opens it and then picks a bit mode, because the mode decides
// whether written bytes change the pins and queue samples. Faults are armed by name with two
// counts, how many operations pass first and how many then fail. Bytes written, queue and pins are
// checked separately, since a fault can affect one and spare another.
constexpr int kPortB = 1;

// A revision-D board plugged; the tests open port B themselves.
class Bridge : public kavrel::test::VirtualPortTest {
protected:
    void SetUp() override {
        VirtualPortTest::SetUp();
        board = kavrel_emu_plug("RE10RARa", 1);
        port = kPortB;
    }

    // A write that may fail or be cut short.
    bool try_write(const std::vector<uint8_t>& bytes, size_t* written = nullptr) {
        size_t n = 0;
        // Success and byte count are separate results: a shortened write returns true with a
        // smaller count, while a refused one returns false.
        const bool ok = vt::ftdi_write(board, port, bytes, n);
        if (written) *written = n;
        return ok;
    }
};

std::vector<std::string> listed_serials() {
    std::vector<std::string> out;
    for (const auto& p : vt::ftdi_ports()) out.push_back(p.serial + "/" + p.description);
    return out;
}

TEST_F(Bridge, ListsFourPortsPerBoardInPlugOrder) {
    kavrel_emu_plug("EARLY001", 0);
    // A port's serial is the board's serial plus a letter. All ports of the first board come
    // before those of the second, whatever their revisions.
    EXPECT_EQ(listed_serials(), (std::vector<std::string>{
                                    "RE10RARaA/KAVREL72 A", "RE10RARaB/KAVREL72 B", "RE10RARaC/KAVREL72 C",
                                    "RE10RARaD/KAVREL72 D", "EARLY001A/KAVREL72 A", "EARLY001B/KAVREL72 B",
                                    "EARLY001C/KAVREL72 C", "EARLY001D/KAVREL72 D"}));
}

struct PortCountCase {
    int64_t ports;
    size_t listed;
    std::string last;
};

class PortCounts : public Bridge, public ::testing::WithParamInterface<PortCountCase> {};

TEST_P(PortCounts, FollowTheSettingAtEachListing) {
    const auto& c = GetParam();
    // The board is already plugged when the count changes, so the listing has to read the setting
    // afresh.
    ASSERT_EQ(kavrel_emu_set(board, "ftdi_ports", c.ports), 0);
    const auto listed = listed_serials();
    ASSERT_EQ(listed.size(), c.listed);
    // Calling back() on an empty vector is undefined, and the zero-port case lists nothing.
    if (!listed.empty()) {
        EXPECT_EQ(listed.back(), c.last);
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, PortCounts,
                         ::testing::Values(PortCountCase{3, 3, "RE10RARaC/KAVREL72 C"},
                                           PortCountCase{5, 5, "RE10RARaE/KAVREL72 E"},
                                           PortCountCase{0, 0, ""}));

TEST_F(Bridge, PortCountsBeyondTheBridgeAreRefused) {
    EXPECT_EQ(kavrel_emu_set(board, "ftdi_ports", 17), -1);
    EXPECT_EQ(kavrel_emu_set(board, "ftdi_ports", -1), -1);
    // Three ports have the indexes 0 to 2, so index 3 is the first that cannot be opened.
    ASSERT_EQ(kavrel_emu_set(board, "ftdi_ports", 3), 0);
    EXPECT_FALSE(vt::ftdi_open(board, 3));  // a port the board does not show
}

TEST_F(Bridge, APortCanCarryAnotherDescription) {
    ASSERT_EQ(kavrel_emu_ftdi_set_description(board, kPortB, "Quad RS232-HS B"), 0);
    EXPECT_EQ(listed_serials()[1], "RE10RARaB/Quad RS232-HS B");
    // A null text, a board id that was not plugged and a port index past the end are each refused
    // with -1.
    EXPECT_EQ(kavrel_emu_ftdi_set_description(board, kPortB, nullptr), -1);
    EXPECT_EQ(kavrel_emu_ftdi_set_description(board + 1, kPortB, "x"), -1);
    EXPECT_EQ(kavrel_emu_ftdi_set_description(board, 16, "x"), -1);
}

TEST_F(Bridge, OpeningPutsThePortIntoItsResetState) {
    ASSERT_TRUE(vt::ftdi_open(board, kPortB));
    auto s = state();
    EXPECT_EQ(s.open, 1);
    EXPECT_EQ(s.mode, 0);
    EXPECT_EQ(s.config.read_timeout_ms, 1000u);
    EXPECT_EQ(s.config.write_timeout_ms, 1000u);
    EXPECT_EQ(s.config.latency_ms, 16);

    // Mode, timeout and queue are all moved away from their defaults, so that the second open has
    // something to undo.
    ASSERT_TRUE(vt::ftdi_set_bit_mode(board, kPortB, 0xFF, 4));
    ASSERT_TRUE(vt::ftdi_configure(board, kPortB, [](kavrel_emu_ftdi_config& c) { c.read_timeout_ms = 5; }));
    ASSERT_TRUE(try_write({1, 2, 3}));
    vt::ftdi_close(board, kPortB);
    EXPECT_EQ(state().open, 0);
    size_t n = 0;
    EXPECT_FALSE(vt::ftdi_queue_status(board, kPortB, n));  // closed ports take no transfers

    ASSERT_TRUE(vt::ftdi_open(board, kPortB));
    s = state();
    EXPECT_EQ(s.mode, 0);
    EXPECT_EQ(s.queued, 0u);
    EXPECT_EQ(s.config.read_timeout_ms, 1000u);
    // With the mode back at 0 the lines read high, whatever the last byte written had driven.
    EXPECT_EQ(s.pins, 0xFF);
}

TEST_F(Bridge, SynchronousBitBangQueuesThePinsSampledBeforeEachByte) {
    ASSERT_TRUE(vt::ftdi_open(board, kPortB));
    ASSERT_TRUE(vt::ftdi_set_bit_mode(board, kPortB, 0x0F, 4));
    ASSERT_TRUE(try_write({0x00, 0x05, 0x0A}));
    // Inputs (bits 7..4) read high; the first sample shows the outputs before any byte.
    EXPECT_EQ(queued(), 3u);
    // Mask 0x0F makes the low four lines outputs. Before 0x00 the pins are 0xFF, before 0x05 they
    // are 0xF0 and before 0x0A they are 0xF5, so the queue runs one byte behind the writes.
    EXPECT_EQ(read(2), (std::vector<uint8_t>{0xFF, 0xF0}));
    EXPECT_EQ(read(5), (std::vector<uint8_t>{0xF5}));  // what is there, at once
    // The last byte has no later write to sample it; it shows in the pin state alone, 0xF0 from
    // the inputs plus 0x0A.
    EXPECT_EQ(state().pins, 0xFA);
    EXPECT_EQ(ftdi_written(board, kPortB), (std::vector<uint8_t>{0x00, 0x05, 0x0A}));
}

struct QuietModeCase {
    uint8_t mode;
    uint8_t pins_after;  // after writing 0x12 with mask 0xF0
};

class QuietModes : public Bridge, public ::testing::WithParamInterface<QuietModeCase> {};

TEST_P(QuietModes, QueueNothingAndStillLogTheBytes) {
    ASSERT_TRUE(vt::ftdi_open(board, kPortB));
    ASSERT_TRUE(vt::ftdi_set_bit_mode(board, kPortB, 0xF0, GetParam().mode));
    ASSERT_TRUE(try_write({0x12}));
    EXPECT_EQ(queued(), 0u);
    // Mask 0xF0 drives the upper lines. In mode 1 the byte 0x12 sets them to 1 and the undriven
    // lower ones read high, giving 0x1F; in mode 0 nothing moves.
    EXPECT_EQ(pins(), GetParam().pins_after);
    EXPECT_EQ(ftdi_written(board, kPortB), (std::vector<uint8_t>{0x12}));
}

INSTANTIATE_TEST_SUITE_P(Modes, QuietModes,
                         ::testing::Values(QuietModeCase{0, 0xFF},    // a UART: the pins do not follow
                                           QuietModeCase{1, 0x1F}));  // asynchronous bit-bang

TEST_F(Bridge, ModesTheBridgeLacksAreRefused) {
    ASSERT_TRUE(vt::ftdi_open(board, kPortB));
    // A supported mode is set first, so the refused request can be seen to leave it in place.
    ASSERT_TRUE(vt::ftdi_set_bit_mode(board, kPortB, 0xFF, 4));
    EXPECT_FALSE(vt::ftdi_offers_mode(0x08));
    EXPECT_FALSE(vt::ftdi_set_bit_mode(board, kPortB, 0xFF, 0x08));
    EXPECT_EQ(state().mode, 4);
}

TEST_F(Bridge, PurgeAndResetEmptyTheQueue) {
    ASSERT_TRUE(vt::ftdi_open(board, kPortB));
    ASSERT_TRUE(vt::ftdi_set_bit_mode(board, kPortB, 0xFF, 4));
    ASSERT_TRUE(try_write({1, 2}));
    // The two flags choose the receive and the transmit side. Purging transmit leaves the two
    // queued bytes, and purging receive removes them.
    ASSERT_TRUE(vt::ftdi_purge(board, kPortB, false, true));
    EXPECT_EQ(queued(), 2u);
    ASSERT_TRUE(vt::ftdi_purge(board, kPortB, true, false));
    EXPECT_EQ(queued(), 0u);
    // Changes a configuration value so that the reset has one to restore.
    ASSERT_TRUE(vt::ftdi_configure(board, kPortB, [](kavrel_emu_ftdi_config& c) { c.event_enable = 1; }));
    ASSERT_TRUE(try_write({1, 2}));
    ASSERT_TRUE(vt::ftdi_reset(board, kPortB));
    const auto s = state();
    EXPECT_EQ(s.queued, 0u);
    // Opening the port is not counted as a reset, though it also restores the defaults.
    EXPECT_EQ(s.resets, 1u);
    EXPECT_EQ(s.config.event_enable, 0);
    EXPECT_EQ(s.mode, 4);  // a reset keeps the bit mode
}

TEST_F(Bridge, FaultsShortenWritesAndReadsOrStarveTheQueue) {
    ASSERT_TRUE(vt::ftdi_open(board, kPortB));
    ASSERT_TRUE(vt::ftdi_set_bit_mode(board, kPortB, 0xFF, 4));
    const std::vector<uint8_t> bytes{1, 2, 3, 4, 5};

    ASSERT_EQ(kavrel_emu_fault(board, "ftdi_write", 0, 1), 0);
    size_t written = 0;
    ASSERT_TRUE(try_write(bytes, &written));
    // The fault cuts the transfer to half, rounded down: 5 bytes become 2. The call still
    // succeeds, so a caller has to look at the count.
    EXPECT_EQ(written, 2u);
    EXPECT_EQ(queued(), 2u);  // the accepted bytes took effect
    EXPECT_EQ(ftdi_written(board, kPortB).size(), 2u);

    // This fault takes the write but queues no samples for it, so the queue stays at 2. The next
    // write is normal and brings it to 2 + 5 = 7.
    ASSERT_EQ(kavrel_emu_fault(board, "ftdi_queue", 0, 1), 0);
    ASSERT_TRUE(try_write(bytes));
    EXPECT_EQ(queued(), 2u);
    ASSERT_TRUE(try_write(bytes));
    EXPECT_EQ(queued(), 7u);

    ASSERT_EQ(kavrel_emu_fault(board, "ftdi_read", 0, 1), 0);
    std::vector<uint8_t> out(4);
    // A non-zero start shows that a failed read sets the count to 0 itself. It also consumes
    // nothing, so 7 bytes remain queued.
    size_t got = 9;
    EXPECT_FALSE(vt::ftdi_read(board, kPortB, out, got));
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(queued(), 7u);

    ASSERT_EQ(kavrel_emu_fault(board, "ftdi_read_short", 0, 1), 0);
    // The shortened read returns 2 of the 4 bytes asked for and leaves 5, enough for the full read
    // after it.
    EXPECT_EQ(read(4).size(), 2u);
    EXPECT_EQ(read(4).size(), 4u);
}

TEST_F(Bridge, FaultsFailAWriteOrAStatusQueryOutright) {
    ASSERT_TRUE(vt::ftdi_open(board, kPortB));
    ASSERT_TRUE(vt::ftdi_set_bit_mode(board, kPortB, 0xFF, 4));
    ASSERT_EQ(kavrel_emu_fault(board, "ftdi_write_error", 0, 1), 0);
    size_t written = 9;
    EXPECT_FALSE(try_write({1, 2, 3}, &written));
    EXPECT_EQ(written, 0u);
    EXPECT_TRUE(ftdi_written(board, kPortB).empty());  // nothing moved
    ASSERT_TRUE(try_write({1, 2, 3}));

    // Armed for two operations: the queue query uses up the first and the pin query the second, so
    // the query at the end works again.
    ASSERT_EQ(kavrel_emu_fault(board, "ftdi_status", 0, 2), 0);
    size_t queued_bytes = 99;
    uint8_t levels = 0x5A;
    EXPECT_FALSE(vt::ftdi_queue_status(board, kPortB, queued_bytes));
    EXPECT_FALSE(vt::ftdi_pins(board, kPortB, levels));
    // A failed query leaves the caller's variable alone, here at its marker value.
    EXPECT_EQ(levels, 0x5A);
    EXPECT_EQ(queued(), 3u);
}

TEST_F(Bridge, AnUnpluggedBoardLeavesTheListingAndFailsEveryTransfer) {
    ASSERT_TRUE(vt::ftdi_open(board, kPortB));
    // Armed after the open, so the mode change and the first write are the two operations that
    // pass; the second write meets the unplugged board.
    ASSERT_EQ(kavrel_emu_fault(board, "unplug", 2, 1), 0);
    EXPECT_TRUE(vt::ftdi_set_bit_mode(board, kPortB, 0xFF, 4));
    EXPECT_TRUE(try_write({7}));
    EXPECT_FALSE(try_write({8}));
    EXPECT_TRUE(vt::ftdi_ports().empty());
    EXPECT_FALSE(vt::ftdi_open(board, kPortB));
    EXPECT_EQ(ftdi_written(board, kPortB), (std::vector<uint8_t>{7}));  // logs stay readable
    // Closing still takes effect without the board, so the port does not stay marked as open.
    vt::ftdi_close(board, kPortB);
    EXPECT_EQ(state().open, 0);
}

TEST_F(Bridge, TheWriteLogCopiesWhatFitsAndClears) {
    ASSERT_TRUE(vt::ftdi_open(board, kPortB));
    ASSERT_TRUE(try_write({1, 2, 3}));
    uint8_t two[2] = {};
    // The return value is the full length of the log, 3, although two bytes were copied. A caller
    // can therefore ask with a null buffer and size 0 first, then allocate.
    EXPECT_EQ(kavrel_emu_ftdi_written(board, kPortB, two, 2), 3u);
    EXPECT_EQ(two[1], 2);
    EXPECT_TRUE(ftdi_written(board, 0).empty());  // per port
    kavrel_emu_ftdi_clear(board, kPortB);
    EXPECT_EQ(kavrel_emu_ftdi_written(board, kPortB, nullptr, 0), 0u);
    // An unknown board reads as an empty log and not as an error.
    EXPECT_EQ(kavrel_emu_ftdi_written(board + 1, kPortB, nullptr, 0), 0u);
}

}  // namespace
