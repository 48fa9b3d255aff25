// The upload start through its export: the pattern's size in DDR, its
// chunk plan and playback length, the register sequence with and without
// the DDR read controller, sizes too large for the DDR, and refusals.
#include <gtest/gtest.h>

#include <vector>

#include "dac_fixture.h"
#include "support/virtual_board.h"

namespace kavrel::test {
namespace {

using W = RegisterWrite;

// Fixture for the start export alone. Each test configures a session on the emulated board, calls
// the start and compares the session record with the registers the board saw. Cases that run in a
// loop reset the library first, so that neither the record nor the options of one case reach the
// next.
class PlaybackStart : public DacTest {};

// Two sizes are kept apart here: pattern_words is what lies in DDR, padded to multiples of 8192,
// while play_length comes from the unpadded words, rounded down to 256 and divided by 16.
struct SizeCase {
    const char* name;
    ParameterLists lists;
    uint32_t samples;
    uint32_t pattern_words;
    uint32_t chunks;
    uint32_t last_chunk_words;
    uint32_t play_length;
};

TEST_F(PlaybackStart, SizesChunksAndPlaybackLength) {
    const ParameterLists plain{{"Format Pattern", "1,-1"}};
    const ParameterLists packed{{"Bit Packing", "1"}, {"Bit Packing Format Pattern", "C1S1[11:0],C0S0[4:0]"}};
    // A size that is no multiple of 8192 goes to the second multiple above it: 200000 rounds down
    // to 199936, which lies between 24 and 25 times 8192, and becomes 26 x 8192 = 212992, or three
    // chunks of 65536 and one of 16384. Its play length is 199936 / 16 = 12496. Packed, 1600
    // samples take 12 + 5 bits each, 27200 bits or 1700 words, of which 1536 are played.
    const SizeCase cases[] = {
        {"1000 samples: 768 played, 16384 in DDR", plain, 1000, 16384, 1, 16384, 48},
        {"a multiple of 8192 stays", plain, 24576, 24576, 1, 24576, 1536},
        {"two whole chunks", plain, 131072, 131072, 2, 65536, 8192},
        {"four chunks, the last of 16384", plain, 200000, 212992, 4, 16384, 12496},
        {"zero entries double the words", {{"Format Pattern", "1,-1,0,0"}}, 4096, 8192, 1, 8192, 512},
        {"bit packing spreads over filler bits", packed, 1600, 16384, 1, 16384, 96},
        {"fewer than 256 words play nothing", plain, 255, 0, 1, 0, 0},
        {"transceiver length multiplier", ParameterLists{{"Format Pattern", "1,-1"}, {"Transceiver Mode", "1"}}.add(
                                              "Transceiver Data Length Multiplier", "2"),
         24576, 24576, 1, 24576, 3072},
    };
    for (const auto& c : cases) {
        brdctl::reset_library();
        ASSERT_EQ(configure(c.lists, dac_settings(12)), 0) << c.name;
        ASSERT_EQ(KAVREL72BrdCtrl_Start_DDR_to_DAC(c.samples, 0), 0) << c.name;
        const auto& r = record();
        EXPECT_EQ(r.dac_pattern_words, c.pattern_words) << c.name;
        EXPECT_EQ(r.dac_chunk_count, c.chunks) << c.name;
        EXPECT_EQ(r.dac_last_chunk_words, c.last_chunk_words) << c.name;
        EXPECT_EQ(r.dac_play_length, c.play_length) << c.name;
        EXPECT_EQ(r.dac_chunk_index, 1u) << c.name;
        EXPECT_EQ(r.dac_stream_active, 1) << c.name;
        // The read controller is given the padded DDR size, not the smaller number of words that
        // is played.
        EXPECT_EQ(setting(board, "read_controller_words"), c.pattern_words) << c.name;
    }
}

TEST_F(PlaybackStart, RegisterSequenceAndTheReadControllerByFirmwareType) {
    // The expected writes are compared as a whole list, so an extra, missing or reordered write
    // fails the case. For 16384 words the controller's size register takes 8192, half the count,
    // and the size is written before the control register is pulsed.
    struct Case {
        int64_t firmware;
        bool transceivers;
        std::vector<W> expected;
    } cases[] = {
        {0, false, {{0x420004, 0}, {0x20000, 0}, {0x20000, 4}, {0x20008, 0}, {0x70000, 0},
                    {0x22010004, 8192}, {0x22010000, 2}, {0x22010000, 0}}},
        {2, true, {{0x420004, 0}, {0x20000, 8}, {0x20000, 12}, {0x20008, 0}, {0x70000, 0},
                   {0x22010004, 8192}, {0x22010000, 4}, {0x22010000, 6}, {0x22010000, 4}}},
        {3, false, {{0x420004, 0}, {0x20000, 0}, {0x20000, 4}, {0x20008, 0}, {0x70000, 0}}},
        {7, false, {{0x420004, 0}, {0x20000, 0}, {0x20000, 4}, {0x20008, 0}, {0x70000, 0}}},
        // The start looks at the type (low four bits) only.
        {0x13, false, {{0x420004, 0}, {0x20000, 0}, {0x20000, 4}, {0x20008, 0}, {0x70000, 0}}},
    };
    for (const auto& c : cases) {
        brdctl::reset_library();
        // Has to precede the start, which reads the firmware type to decide whether the read
        // controller is programmed. 0x13 has the low four bits 3 and so behaves like type 3.
        kavrel_emu_set(board, "firmware_type", c.firmware);
        ParameterLists lists{{"Format Pattern", "1,-1"}};
        if (c.transceivers) lists.add("Transceiver Mode", "1");
        ASSERT_EQ(configure(lists), 0);
        ASSERT_EQ(KAVREL72BrdCtrl_Start_DDR_to_DAC(16384, 0), 0);
        EXPECT_EQ(register_writes(board), c.expected) << "firmware " << c.firmware;
    }
}

TEST_F(PlaybackStart, TooLargeForTheDdr) {
    // The first excess is 0x100, the smallest that survives rounding down to 256 words. The second
    // case only becomes too large through the doubling for its zero entries.
    struct Case {
        const char* name;
        const char* format;
        uint32_t samples;
    } cases[] = {
        {"above 2^31 words", "1,-1", 0x80000100},
        // 2 x 2^31 words is 2^32: no 32-bit wrap makes it small.
        {"twice 2^31 words", "1,-1,0,0", 0x80000000},
    };
    for (const auto& c : cases) {
        brdctl::reset_library();
        ASSERT_EQ(configure({{"Format Pattern", c.format}}), 0);
        EXPECT_EQ(KAVREL72BrdCtrl_Start_DDR_to_DAC(c.samples, 0), 0x7C200000) << c.name;
        const auto& r = record();
        // The record holds the size cut to 2^31 words, and the plan follows from that: 2^31 /
        // 65536 = 32768 chunks and 2^31 / 16 = 0x8000000 as play length.
        EXPECT_EQ(r.dac_pattern_words, 0x80000000u) << c.name;
        EXPECT_EQ(r.dac_chunk_count, 32768u) << c.name;
        EXPECT_EQ(r.dac_play_length, 0x8000000u) << c.name;
        EXPECT_EQ(r.dac_stream_active, 0) << c.name << ": nothing may be uploaded";
        const auto writes = register_writes(board);
        EXPECT_EQ(writes.back(), (W{0x20008, 0})) << c.name << ": trigger programmed, no read controller";
    }
    int32_t done = 0;
    // The refused start left the stream inactive, so an upload is out of order. The file can be
    // opened, which rules out a file error as the cause.
    EXPECT_EQ(KAVREL72BrdCtrl_Write_DDR_from_File("/dev/null", 0, 0, &done), KAVREL_UPLOAD_ORDER);
}

TEST_F(PlaybackStart, RefusalsAndFailures) {
    // Not configured: 103 after the first write, with the size noted.
    record().session_mode = -1;
    record().dac_formatpattern_count = 0;
    EXPECT_EQ(KAVREL72BrdCtrl_Start_DDR_to_DAC(1000, 0), KAVREL_NO_DAC_SESSION);
    // The size is worked out before the session is checked: 1000 gives 768 words, padded to 16384.
    EXPECT_EQ(record().dac_pattern_words, 16384u);
    EXPECT_EQ(register_writes(board), (std::vector<W>{{0x420004, 0}}));
    // An oversized pattern outranks the missing session.
    EXPECT_EQ(KAVREL72BrdCtrl_Start_DDR_to_DAC(0xFFFFFFFF, 0), 0x7C200000);

    // Layouts that cannot be sized: 124 configured, 103 otherwise.
    struct Case {
        const char* name;
        ParameterLists lists;
    } unsizable[] = {
        {"zero entries leave no pair", {{"Format Pattern", "1,0"}}},
        {"filler bits only", {{"Bit Packing", "1"}, {"Bit Packing Format Pattern", "C0S0[4:0]"}}},
        {"reversed bounds", {{"Bit Packing", "1"}, {"Bit Packing Format Pattern", "C1S1[0:11]"}}},
    };
    for (const auto& c : unsizable) {
        brdctl::reset_library();
        ASSERT_EQ(configure(c.lists), 0);
        EXPECT_EQ(KAVREL72BrdCtrl_Start_DDR_to_DAC(1000, 0), KAVREL_BEYOND_LIMITS) << c.name;
        EXPECT_EQ(record().dac_stream_active, 0) << c.name;
        // Here the order is the other way round from the oversized pattern: a layout that cannot
        // be sized is reported only inside a DAC session, and without one the missing session
        // wins.
        record().session_mode = 0;
        EXPECT_EQ(KAVREL72BrdCtrl_Start_DDR_to_DAC(1000, 0), KAVREL_NO_DAC_SESSION) << c.name;
    }

    // A failing first write ends it before anything else, even the board check.
    ASSERT_EQ(kavrel_emu_fault(board, "register_write", 0, 1), 0);
    // Empties the log of the earlier cases' writes, so that the check for no writes speaks of this
    // call alone. The session mode is still 0 from the loop, so the write error also comes ahead
    // of the session check.
    kavrel_emu_access_clear(board);
    EXPECT_EQ(KAVREL72BrdCtrl_Start_DDR_to_DAC(1000, 0), HOSTLINK_WRITE_FAILED);
    EXPECT_TRUE(register_writes(board).empty());

    // A failing firmware-information read: the controller is programmed as
    // for type 0 and the read's status is the result.
    brdctl::reset_library();
    ASSERT_EQ(configure({{"Format Pattern", "1,-1"}}), 0);
    ASSERT_EQ(kavrel_emu_fault(board, "register_read", 0, 1), 0);
    EXPECT_EQ(KAVREL72BrdCtrl_Start_DDR_to_DAC(16384, 0), HOSTLINK_READ_FAILED);
    // The same last write as in the type 0 sequence, so the failed read does not cut the
    // programming short.
    EXPECT_EQ(register_writes(board).back(), (W{0x22010000, 0}));

    ctx().current_board = -1;  // the FX3 stays open
    kavrel_emu_access_clear(board);
    EXPECT_EQ(KAVREL72BrdCtrl_Start_DDR_to_DAC(1000, 0), KAVREL_NO_BOARD);
    // The first register write goes out before the current board is checked, and nothing follows
    // it.
    EXPECT_EQ(register_writes(board), (std::vector<W>{{0x420004, 0}}));
}

}  // namespace
}  // namespace kavrel::test
