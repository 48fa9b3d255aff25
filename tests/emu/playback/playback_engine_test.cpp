// The virtual board's playback engine, driven through plain register and
// bulk transfers as a host would: pattern data by either path, the rewind,
// start, loop, stop, trigger and the DDR read controller.
#include <vector>

#include "kavrel/emu.h"
#include "support/virtual_board.h"

namespace {

using namespace kavrel::test;

// The tests use bit 0 of the control word to start, bit 1 to loop and bit 2 to rewind.
constexpr uint32_t kPlaybackControl = 0x20000, kTriggerControl = 0x20008, kWindow = 0x20000000;
constexpr int64_t kStopped = 0, kOnce = 1, kLooping = 2, kWaiting = 3;

class PlaybackEngine : public OpenBoardTest {
protected:
    int64_t state() { return setting(board, "playback_state"); }
    // `from` and `words` count 16-bit words, not bytes. The count returned must be the full
    // request even where the range runs past the pattern.
    std::vector<uint16_t> ddr(size_t words, uint64_t from = 0) {
        std::vector<uint16_t> out(words);
        EXPECT_EQ(kavrel_emu_ddr_read(board, from, out.data(), words), words);
        return out;
    }
};

std::vector<uint8_t> bytes_from(uint8_t first, size_t n) {
    std::vector<uint8_t> out(n);
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(first + i);
    return out;
}

// The window reverses every 4 bytes, so the host sends them reversed.
std::vector<uint8_t> window_order(std::vector<uint8_t> bytes) {
    // {1, 2, 3, 4} becomes {4, 3, 2, 1}. A tail shorter than four bytes would stay as it is, so
    // callers pass a multiple of four.
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        std::swap(bytes[i], bytes[i + 3]);
        std::swap(bytes[i + 1], bytes[i + 2]);
    }
    return bytes;
}

TEST_F(PlaybackEngine, BulkAndWindowLeaveTheSameWordsAtTheWritePosition) {
    const std::vector<uint8_t> data = bytes_from(0x10, 16384);
    // 0x13, whose low four bits are 3, must serve the window just as 3 and 7 do.
    for (const int64_t type : {3, 7, 0x13}) {
        kavrel_emu_set(board, "firmware_type", type);
        // Bit 2 is still high from the previous pass. Without this write the next one is no rising
        // edge, and the position would run on from 16384.
        bus_write(kPlaybackControl, 0);
        bus_write(kPlaybackControl, 4);  // rewinds
        // The two paths share one write position: 8 bytes go in bulk, and the window's 16376
        // continue behind them to reach 16384.
        ASSERT_EQ(Write_To_FPGA(8, data.data()), 0);
        const std::vector<uint8_t> rest(data.begin() + 8, data.end());
        // Any window address: the window is a stream.
        const auto reversed = window_order(rest);
        ASSERT_EQ(Write_U32_register(kWindow + 7 * 16384, reversed.data(), static_cast<uint32_t>(reversed.size())), 0);
        EXPECT_EQ(setting(board, "ddr_write_position"), 16384) << type;
        const auto words = ddr(8192);
        for (size_t i = 0; i < words.size(); ++i)
            ASSERT_EQ(words[i], data[2 * i] | data[2 * i + 1] << 8) << "type " << type << " word " << i;
    }
}

TEST_F(PlaybackEngine, DdrReadsBackWordsAcrossItsPagesAndZerosPastThePattern) {
    // 131172 bytes are 65586 words. The read below covers words 32000 to 97535, so it crosses the
    // page boundaries at words 32768 and 65536 and then runs past the end of the pattern.
    std::vector<uint8_t> data(2 * 65536 + 100);
    // `i * 7` alone repeats every 256 bytes and would make the pages alike; adding the page number
    // lets a mixed-up page show.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + (i >> 16));
    ASSERT_EQ(Write_To_FPGA(static_cast<uint32_t>(data.size()), data.data()), 0);
    const uint64_t from = 32000;  // the stored pages are 64 KiB
    const auto words = ddr(65536, from);
    for (size_t i = 0; i < words.size(); ++i) {
        const size_t at = 2 * (from + i);
        const uint16_t expected = at < data.size() ? static_cast<uint16_t>(data[at] | data[at + 1] << 8) : 0;
        ASSERT_EQ(words[i], expected) << "word " << from + i;
    }
}

TEST_F(PlaybackEngine, WindowBelongsToFirmwareTypesThreeAndSevenOnly) {
    kavrel_emu_set(board, "firmware_type", 2);
    const uint8_t bytes[4] = {1, 2, 3, 4};
    ASSERT_EQ(Write_U32_register(kWindow, bytes, 4), 0);
    EXPECT_EQ(setting(board, "ddr_write_position"), 0);
    EXPECT_EQ(bus_read(kWindow), 0x01020304u);  // an ordinary register then
}

TEST_F(PlaybackEngine, RewindOnlyOnTheRisingEdgeOfBitTwo) {
    const std::vector<uint8_t> data = bytes_from(1, 64);
    bus_write(kPlaybackControl, 4);
    ASSERT_EQ(Write_To_FPGA(64, data.data()), 0);
    bus_write(kPlaybackControl, 4);  // held: no edge
    // Bit 0 rises here while bit 2 stays high, so a change elsewhere in the word must not count as
    // a rewind.
    bus_write(kPlaybackControl, 5);
    EXPECT_EQ(setting(board, "ddr_write_position"), 64);
    bus_write(kPlaybackControl, 0);
    bus_write(kPlaybackControl, 4);
    EXPECT_EQ(setting(board, "ddr_write_position"), 0);
    EXPECT_EQ(ddr(1)[0], 0x0201);  // the stored pattern stays until overwritten
}

TEST_F(PlaybackEngine, StartBitPlaysOnceOrInALoopAndStops) {
    struct Case {
        uint32_t control;
        int64_t state;
    } cases[] = {{0x301, kOnce}, {0x303, kLooping}, {0x30B, kLooping}};
    for (const auto& c : cases) {
        // Dropping bit 0 ends the previous case's playback and makes the next write a rising edge.
        bus_write(kPlaybackControl, c.control & ~1u);
        EXPECT_EQ(state(), kStopped);
        bus_write(kPlaybackControl, c.control);
        EXPECT_EQ(state(), c.state) << std::hex << c.control;
        EXPECT_EQ(setting(board, "playback_length"), 0x30);
        bus_write(kPlaybackControl, c.control);  // held: no new start
    }
    // Each of the three cases wrote its start word twice, yet only the first write of each counts.
    EXPECT_EQ(setting(board, "playback_starts"), 3);
    // The last case left a loop running with its start bit still set, and this register stops it
    // all the same.
    bus_write(0x908000, 0x40);
    EXPECT_EQ(state(), kStopped);
}

TEST_F(PlaybackEngine, WaitsForItsTriggerWhenTriggeringIsEnabled) {
    struct Case {
        const char* name;
        // Bit 7 enables triggering and stays set throughout. The software trigger is bit 2 rising
        // with bit 3 set, and the master-slave edge is bit 15 rising. Bit 3 alone, as in the first
        // case, triggers nothing.
        std::vector<uint32_t> trigger_writes;  // after the start
        bool hardware;
        int64_t state;
    } cases[] = {
        {"no trigger yet", {0x80 | 0x88}, false, kWaiting},
        {"software trigger", {0x88, 0x8C}, false, kLooping},
        {"master-slave edge", {0x1580, 0x9580}, false, kLooping},
        {"hardware trigger", {0x8A}, true, kLooping},
    };
    for (const auto& c : cases) {
        bus_write(kPlaybackControl, 0x102);
        // This comes before the start because the enable bit counts at that moment. It also clears
        // the trigger bits left by the previous case, so that they can rise again.
        bus_write(kTriggerControl, 0x80);
        bus_write(kPlaybackControl, 0x103);
        EXPECT_EQ(state(), kWaiting) << c.name;
        for (const uint32_t v : c.trigger_writes) bus_write(kTriggerControl, v);
        // Raised only after 0x8A is in the trigger register, and lowered below so that it cannot
        // carry over into another case.
        if (c.hardware) kavrel_emu_set(board, "playback_hardware_trigger", 1);
        EXPECT_EQ(state(), c.state) << c.name;
        kavrel_emu_set(board, "playback_hardware_trigger", 0);
    }
    // Without the enable bit at the start there is nothing to wait for.
    bus_write(kPlaybackControl, 0x100);
    bus_write(kTriggerControl, 0);
    bus_write(kPlaybackControl, 0x101);
    EXPECT_EQ(state(), kOnce);
}

TEST_F(PlaybackEngine, ReadControllerTakesTheLengthOnItsProgramPulse) {
    // Writing the length alone changes nothing. The pulse is bit 1 going up and down while bit 2
    // stays set, and the setting then reads twice the value written: 0x3000 gives 0x6000.
    bus_write(0x22010004, 0x3000);
    EXPECT_EQ(setting(board, "read_controller_words"), 0);
    bus_write(0x22010000, 4);
    bus_write(0x22010000, 6);
    bus_write(0x22010000, 4);
    EXPECT_EQ(setting(board, "read_controller_words"), 0x6000);
    EXPECT_EQ(setting(board, "readout_starts"), 0);  // not a capture readout
    // A zero written to this other register clears the controller's word count.
    bus_write(0x70000, 0);
    EXPECT_EQ(setting(board, "read_controller_words"), 0);
}

}  // namespace
