// The earlier board's capture: the status poll without hardware, the
// capture start that plans and prints instead of arming, and the readbacks
// that take their words from the two staging areas.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/printed_call.h"
#include "support/earlier_board.h"
#include "support/parameter_lists.h"
#include "support/temp_file.h"

namespace {

using kavrel::test::kPortA;
using kavrel::test::ParameterLists;

// Follows a capture on the earlier board, where planning and printing take the place of arming and
// the samples come from two staging areas in memory. The status poll judges the number the caller
// passes in. A session lays out the channels, the start turns a sample count into cycles of
// 32000-word chunks, and each readback call handles one cycle, writes channel files and reports
// whether more follow. The session has to come before the start, and the start before the file
// readback, because each works from what the last left in the record.
TEST(StatusPoll, AnswersFromTheCallersValueAlone) {
    struct Case {
        int32_t given, stored;
    };
    kavrel::brdctl::reset_library();  // board 0 is current from load
    // Only the low byte counts. 0x1234 leaves 0x34, and a low byte of 0x80 is turned into 8; -128
    // is 0xFFFFFF80 and so ends as 8 too.
    for (const Case c : {Case{0x80, 8}, Case{0x12, 0x12}, Case{0x1280, 8}, Case{0x1234, 0x34}, Case{-128, 8}}) {
        int32_t busy = c.given;
        EXPECT_EQ(KAVREL72BrdCtrl_Check_ADC_Busy(&busy), 0);
        EXPECT_EQ(busy, c.stored) << c.given;
    }
    EXPECT_EQ(KAVREL72BrdCtrl_Check_ADC_Busy(nullptr), KAVREL_BEYOND_LIMITS);
    ASSERT_EQ(KAVREL72BrdCtrl_Close_Session(), 0);
    int32_t busy = 0x80;
    EXPECT_EQ(KAVREL72BrdCtrl_Check_ADC_Busy(&busy), KAVREL_NO_BOARD);
    // Without a board the caller's number is left as it was, not turned into 8.
    EXPECT_EQ(busy, 0x80);
}

class Capture : public kavrel::test::EarlierBoardTest {
protected:
    void SetUp() override {
        EarlierBoardTest::SetUp();
        session({});
    }
    // Two channels interleaved word by word, 16-bit samples, plus `more`.
    void session(ParameterLists more) {
        // Extra keys go behind the basic ones, and since a later occurrence wins, a test can
        // override a basic key by naming it again.
        ParameterLists lists{{"Number of Channels", "2"}, {"Channel Pattern", "1,2"}, {"Number of Bits", "16"}};
        if (!more.names.empty()) {
            lists.names += "\n" + more.names;
            lists.values += "\n" + more.values;
        }
        ASSERT_EQ(KAVREL72BrdCtrl_Initialize_ADC_Session(lists.names.data(), lists.values.data()), 0);
    }
    int32_t start(uint32_t samples, int32_t mode = 0, uint8_t flags = 0) {
        // Runs the call with its output caught, so that the status and the printed control values
        // can be checked separately.
        const auto p =
            kavrel::test::printed([&] { return KAVREL72BrdCtrl_Start_ADC_to_DDR(samples, nullptr, mode, flags); });
        printed = p.out;
        return p.status;
    }
    std::string printed;
};

TEST_F(Capture, StartPlansChunksOf32000WordsAndPrintsTheControlValues) {
    ASSERT_EQ(start(100000), 0);
    // 100000 is rounded up to a multiple of 256 for the size field: 391 times 256 is 100096, or
    // 0x18700. The last line adds bit 0, the start bit of mode 0. The plan below keeps the exact
    // 100000.
    EXPECT_EQ(printed,
              "\nconfigreg_val = 0x18700"
              "\nRX_CAPTURE_REG 0x420000 : 0x18700 : 4"
              "\nRX_CAPTURE_REG 0x420000 : 0x18701 : 4");
    const auto& r = record();
    EXPECT_EQ(r.requested_samples, 100000u);
    EXPECT_EQ(r.capture_words, 100000u);
    EXPECT_EQ(r.chunk_words, 32000u);
    // Three full chunks take 96000 words and leave 4000 for the fourth cycle.
    EXPECT_EQ(r.last_chunk_words, 4000u);
    EXPECT_EQ(r.cycle_count, 4u);
    EXPECT_EQ(r.chunks_per_cycle, 1u);
    EXPECT_EQ(r.chunks_in_last_cycle, 1u);
    EXPECT_EQ(r.active_entries, 2u);
    EXPECT_EQ(r.cycle_index, 0u);
    // Nothing was sent to the port; the control values are printed only.
    EXPECT_EQ(all_written(), std::vector<uint8_t>{});
}

TEST_F(Capture, OnlyTheImmediateModeSetsTheStartBit) {
    ASSERT_EQ(start(256, 1, 0x05), 0);
    // 256 is already a multiple of 256 and stays 0x100. In mode 1 the second and third lines show
    // the same value, as no start bit is added.
    EXPECT_EQ(printed,
              "\nconfigreg_val = 0x100"
              "\nRX_CAPTURE_REG 0x420000 : 0x100 : 4"
              "\nRX_CAPTURE_REG 0x420000 : 0x100 : 4");
    EXPECT_EQ(record().trigger_mode, 1);
    EXPECT_EQ(record().trigger_control_word, 0x05u);
}

struct TriggerCase {
    const char* what;
    ParameterLists session;
    int32_t mode;
    uint8_t flags;
    // The trigger word expected in the record. The master/slave cases put the sysref value in bits
    // 8 to 15 and add 0x88: 0xBB gives 0xBB88.
    uint32_t word;
    // Mode 2 also sets bit 1 in the session's own value, 0xB9 to 0xBB, and mode 1 leaves it. With
    // 0x1B bit 5 is clear, so neither this value nor the word gets a sysref part.
    uint32_t sysref;  // sysrefbasedtrigger afterwards
};

class TriggerWords : public Capture, public ::testing::WithParamInterface<TriggerCase> {};

TEST_P(TriggerWords, AreComposedAsTheStartWouldWriteThem) {
    const auto& c = GetParam();
    // Replaces the session from the set-up, so that each case starts from the start values plus
    // its own keys.
    session(c.session);
    ASSERT_EQ(start(256, c.mode, c.flags), 0);
    EXPECT_EQ(record().trigger_control_word, c.word) << c.what;
    EXPECT_EQ(record().sysrefbasedtrigger, c.sysref) << c.what;
}

// The session starts with sysrefbasedtrigger 185 (0xB9: bit 5 set, bit 1 clear).
INSTANTIATE_TEST_SUITE_P(
    Cases, TriggerWords,
    ::testing::Values(
        TriggerCase{"immediateIgnoresTheFlags", {{"Is Capture Trigger SMA", "1"}}, 0, 0x05, 0x100, 0xB9},
        TriggerCase{"flagsAddedInOtherModes", {{"Is Capture Trigger SMA", "1"}}, 2, 0x05, 0x105, 0xB9},
        TriggerCase{"masterSlaveSoftware", {{"SYSREF Based Master Slave Trigger", "1"}}, 2, 0, 0xBB88, 0xBB},
        TriggerCase{"masterSlaveHardware", {{"SYSREF Based Master Slave Trigger", "1"}}, 1, 0, 0xB988, 0xB9},
        TriggerCase{"masterSlaveNeedsBit5",
                    {{"SYSREF Based Master Slave Trigger", "1"}, {"SYSREF Based Trigger", "0x1B"}},
                    2,
                    0,
                    0x00,
                    0x1B}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(Capture, TransceiverModeCountsInItsLengthUnitsAndSetsBit3) {
    session({{"Transceiver Mode", "1"}, {"Transceiver Data Length Multiplier", "2"}});
    ASSERT_EQ(start(100000, 2), 0);
    // The multiplier 2 makes 200000 units, rounded up to 200192 or 0x30E00, and bit 3 marks
    // transceiver mode. Mode 2 leaves the start bit out.
    EXPECT_EQ(printed,
              "\nconfigreg_val = 0x30E08"
              "\nRX_CAPTURE_REG 0x420000 : 0x30E08 : 4"
              "\nRX_CAPTURE_REG 0x420000 : 0x30E08 : 4");
}

TEST_F(Capture, ACaptureBeyondTheLimitIsRefusedWithItsLargestSize) {
    // A marker for the plan: a refused start must not replace it, although the requested sample
    // count is recorded.
    record().cycle_count = 77;
    // The low part of the status gives the largest size in units of 2048 samples: 0x40000 times
    // 2048 is 1 << 29. Transceiver mode halves it to 0x20000, or 1 << 28.
    EXPECT_EQ(start((1u << 29) + 1), static_cast<int32_t>(0x7C040000));
    session({{"Transceiver Mode", "1"}});
    EXPECT_EQ(start((1u << 28) + 1), static_cast<int32_t>(0x7C020000));
    EXPECT_EQ(printed, "");
    EXPECT_EQ(record().requested_samples, (1u << 28) + 1);
    EXPECT_EQ(record().cycle_count, 77u);
}

TEST_F(Capture, ABitPackedCapturePlansWholeGroups) {
    // 32-bit groups of two 14-bit samples: 16000 groups, 32000 words a chunk.
    session({{"Bit Packing", "1"},
             {"Number of Bits", "14"},
             {"Bit Packing Channel Pattern", "C1S1[13:0],C0S0[4:0],C1S2[13:0]"}});
    // Each 32-bit group fills two words and holds two samples, so 70000 samples take 70000 words:
    // two chunks of 32000 and a last one of 6000.
    ASSERT_EQ(start(70000), 0);
    EXPECT_EQ(record().bitpack_chunk_words, 32000u);
    EXPECT_EQ(record().cycle_count, 3u);
    EXPECT_EQ(record().bitpack_last_chunk_words, 6000u);
}

TEST_F(Capture, NeedsABoard) {
    ASSERT_EQ(KAVREL72BrdCtrl_Close_Session(), 0);
    EXPECT_EQ(start(256), KAVREL_NO_BOARD);
}

// Area 1 holds words 0x1000 + j, area 2 words 0x2000 + j.
class StagedReadback : public Capture {
protected:
    void SetUp() override {
        Capture::SetUp();
        // The channel files are looked for in this subfolder, so it is made before the first
        // readback.
        std::filesystem::create_directory(folder.path() / "Quorvex Data");
        capture_path = (folder.path() / "ADC Temp.bin").string();
        // The condition tests the higher of the two byte positions, so a word is written only if
        // both its bytes fit in the area.
        for (size_t j = 0; 2 * j + 1 < kavrel::brdctl::kStagingAreaBytes; ++j)
            for (int area = 0; area < 2; ++area) {
                const auto word = static_cast<uint16_t>((area ? 0x2000 : 0x1000) + j);
                // Words lie in the areas with the low byte first.
                ctx().staging[area][2 * j] = static_cast<uint8_t>(word);
                ctx().staging[area][2 * j + 1] = static_cast<uint8_t>(word >> 8);
            }
    }

    struct Call {
        int32_t status, kept, more;
        uint32_t total;
    };
    Call read(bool staged, uint32_t timeout_ms = 1000) {
        preview.assign(2 * 65536, -1);
        // The first preview element is also an input: 2 tells the call that the areas are already
        // filled. The call overwrites it with a sample, so it is set anew each time.
        preview[0] = staged ? 2 : 0;
        Call c{-1, -1, -1, 0};
        int32_t legacy = -1, zero = -1;
        const int32_t pattern[] = {1, 2};
        const auto p = kavrel::test::printed([&] {
            return KAVREL72BrdCtrl_Read_DDR_to_File(capture_path.c_str(), nullptr, nullptr, preview.data(), pattern, 2,
                                                    nullptr, nullptr, 0, timeout_ms, &c.kept, &total, &legacy, &zero,
                                                    &c.more);
        });
        c.status = p.status;
        printed = p.out;
        // The running total lives in the fixture, so it carries on from call to call of one
        // readback; the result holds a snapshot.
        c.total = total;
        return c;
    }
    std::vector<uint16_t> channel(int c) {
        // File numbers start at 0 while the pattern counts channels from 1, so pattern channel 1
        // is in "ADC Temp0.bin".
        const auto bytes = kavrel::test::read_file(
            (folder.path() / "Quorvex Data" / ("ADC Temp" + std::to_string(c) + ".bin")).string());
        std::vector<uint16_t> out(bytes.size() / 2);
        for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
        return out;
    }

    kavrel::test::TempDir folder;
    std::string capture_path;
    std::vector<int32_t> preview;
    uint32_t total = 0;
};

TEST_F(StagedReadback, InterleavesTheTwoAreasWordByWord) {
    ASSERT_EQ(start(64), 0);
    const Call c = read(true);
    ASSERT_EQ(c.status, 0);
    EXPECT_EQ(c.more, 0);
    EXPECT_EQ(c.kept, 64);
    EXPECT_EQ(c.total, 64u);
    std::vector<uint16_t> first, second;
    for (uint16_t j = 0; j < 32; ++j) {
        first.push_back(static_cast<uint16_t>(0x1000 + j));
        second.push_back(static_cast<uint16_t>(0x2000 + j));
    }
    // Words alternate between the areas and entries alternate between the channels, so each
    // channel ends up with one area.
    EXPECT_EQ(channel(0), first);
    EXPECT_EQ(channel(1), second);
    EXPECT_EQ(preview[0], 0x1000);
    // The preview is packed by channel: with 32 samples each, the second channel starts at 32.
    EXPECT_EQ(preview[32], 0x2000);
    EXPECT_EQ(printed.substr(0, 18), "\nData[0] = 0x1000\n");
    size_t lines = 0;
    // Moving on by one after each hit keeps the search from finding the same line again.
    for (size_t at = 0; (at = printed.find("\nData[", at)) != std::string::npos; ++at) ++lines;
    EXPECT_EQ(lines, 64u);
}

struct LayoutCase {
    const char* what;
    ParameterLists session;
    uint32_t samples;
    std::vector<uint16_t> first_channel;  // its first eight samples
};

class Layouts : public StagedReadback, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(Layouts, TakeTheAreasAsTheSessionLaysThemOut) {
    // The session must be in place before the start, which plans from it. The first channel takes
    // every second word of the stream, hence the steps of two; eight words from an area give it
    // four samples before the other area follows.
    session(GetParam().session);
    ASSERT_EQ(start(GetParam().samples), 0);
    ASSERT_EQ(read(true).status, 0);
    const auto samples = channel(0);
    // Stops the test before the range of eight below could run past a short file.
    ASSERT_GE(samples.size(), 8u);
    EXPECT_EQ(std::vector<uint16_t>(samples.begin(), samples.begin() + 8), GetParam().first_channel)
        << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Layouts,
    ::testing::Values(
        // The first half of the words from area 1, the second from area 2.
        LayoutCase{"transceiverMode", {{"Transceiver Mode", "1"}}, 64,
                   {0x1000, 0x1002, 0x1004, 0x1006, 0x1008, 0x100A, 0x100C, 0x100E}},
        // Eight words from each area in turn.
        LayoutCase{"groupsOf128Bits", {{"Group 128 Bits Flag", "1"}}, 64,
                   {0x1000, 0x1002, 0x1004, 0x1006, 0x2000, 0x2002, 0x2004, 0x2006}}),
    [](const auto& info) { return std::string(info.param.what); });

// A last group of fewer than 16 words has no words in either area: zeros,
// never what the chunk storage held before.
TEST_F(StagedReadback, APartialLastGroupReadsZero) {
    session({{"Group 128 Bits Flag", "1"}});
    // 72 words are four groups of 16 and 8 left over, so the last 4 of the 36 samples per channel
    // have no source.
    ASSERT_EQ(start(72), 0);
    ASSERT_EQ(read(true).status, 0);
    const auto samples = channel(0);
    ASSERT_EQ(samples.size(), 36u);
    // The last word with a source: the fourth group ends with words 24 to 31 of area 2, and the
    // first channel takes word 30.
    EXPECT_EQ(samples[31], 0x201E);
    EXPECT_EQ(std::vector<uint16_t>(samples.begin() + 32, samples.end()), std::vector<uint16_t>(4, 0));
}

// Every cycle reads both areas from their start, so the areas must survive
// each cycle; the port runs the serial engine from the first call to the
// last.
TEST_F(StagedReadback, EveryCycleReadsTheAreasFromTheirStart) {
    // Two full cycles of 32000 words and one of 64, which gives the first channel 16000, 16000 and
    // 32 samples.
    ASSERT_EQ(start(64064), 0);
    ASSERT_EQ(record().cycle_count, 3u);
    Call c = read(true);
    ASSERT_EQ(c.status, 0);
    EXPECT_EQ(c.more, 1);
    EXPECT_EQ(port_state(kPortA).mode, FT_BITMODE_MPSSE);
    // A stale value between calls; the next cycle has to bring it back to 0.
    ctx().spi_transport_mode = 2;
    // The staged flag matters to the first call only; later cycles go on without it.
    c = read(false);
    ASSERT_EQ(c.status, 0);
    EXPECT_EQ(c.more, 1);
    EXPECT_EQ(ctx().spi_transport_mode, 0);
    c = read(false);
    ASSERT_EQ(c.status, 0);
    EXPECT_EQ(c.more, 0);
    EXPECT_EQ(port_state(kPortA).mode, FT_BITMODE_SYNC_BITBANG);
    EXPECT_EQ(port_state(kPortA).config.baud_rate, 8000000u);

    const auto samples = channel(0);
    ASSERT_EQ(samples.size(), 16000u + 16000u + 32u);
    for (size_t cycle_start : {0, 16000, 32000}) EXPECT_EQ(samples[cycle_start], 0x1000) << cycle_start;
    // Word 31 of area 1 again, now in the second cycle, which shows that reading went on from the
    // start of the area and not just its first word.
    EXPECT_EQ(samples[16000 + 31], 0x101F);
}

TEST_F(StagedReadback, WithoutTheStagedFlagTheFirstCallTimesOut) {
    ASSERT_EQ(start(64), 0);
    const auto begin = std::chrono::steady_clock::now();
    const Call c = read(false, 50);
    EXPECT_EQ(c.status, KAVREL_CAPTURE_TIMEOUT);
    // The call has to wait out its whole time limit before it gives up.
    EXPECT_GT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(50));
    EXPECT_EQ(channel(0), std::vector<uint16_t>{});  // created empty
    // The cycle index does not move on a timeout, and nothing has gone out to the port.
    EXPECT_EQ(record().cycle_index, 0u);
    EXPECT_EQ(all_written(), std::vector<uint8_t>{});
}

TEST_F(StagedReadback, AFailingSetUpEndsTheCall) {
    ASSERT_EQ(start(64), 0);
    ASSERT_EQ(kavrel_emu_fault(board, "ftdi_write", 0, 1), 0);
    EXPECT_EQ(read(true).status, KAVREL_SHORT_WRITE);
    // A set-up that fails leaves the readback at the same cycle, as a timeout does.
    EXPECT_EQ(record().cycle_index, 0u);
}

// This call is made without a start before it: its size is fixed at 32000 words, split into 16000
// for each of the two channels.
TEST_F(StagedReadback, TheEarlierEntryPointTakes32000WordsACall) {
    std::vector<int32_t> samples(32000, -1);
    int32_t this_call = -1, legacy = -1, more = -1;
    uint32_t running = 0;
    const int32_t pattern[] = {1, 2};
    ctx().spi_transport_mode = 2;
    ASSERT_EQ(KAVREL72BrdCtrl_Read_DDR_Data(capture_path.c_str(), 0, 1, samples.data(), pattern, 2, nullptr, nullptr,
                                            0, nullptr, &this_call, &running, &legacy, &more),
              0);
    EXPECT_EQ(this_call, 32000);
    EXPECT_EQ(running, 32000u);
    EXPECT_EQ(samples[0], 0x1000);
    EXPECT_EQ(samples[16000], 0x2000);
    // 32000 words of two bytes, written to the given path itself rather than to one file per
    // channel.
    EXPECT_EQ(kavrel::test::read_file(capture_path).size(), 64000u);
    EXPECT_EQ(ctx().spi_transport_mode, 0);
}

}  // namespace
