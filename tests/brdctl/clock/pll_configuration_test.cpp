// Fabric PLL retune, MIF table load and streaming, the VOD step, and the
// reference-clock measurement, as the virtual board sees them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "brdctl/diag/diag_fixture.h"
#include "kavrel/brdctl.h"
#include "kavrel/emu.h"
#include "kavrel/hostlink.h"
#include "support/parameter_lists.h"

namespace {

using namespace kavrel::test;

// Runs the PLL configuration call against an emulated board and compares its register writes,
// status reads and table memory with expected sequences. Where every step applies, the order is
// VOD writes, PLL mode, counter and start, status polling, the MIF table in one transfer, then the
// streamer sequence for each channel of the mode's list. The helpers build the expected writes,
// and the fixture reads back what the board recorded. Tests clear the logs after setting up a
// session, so that its own accesses are not counted.
constexpr int32_t kCounter = 0x80808;
const std::vector<uint32_t> kListA{8, 9, 10, 11, 16, 17, 18, 19};
const std::vector<uint32_t> kListB{0, 1, 2, 3, 4, 5, 6, 7};
const std::vector<uint32_t> kListC{12, 13, 14, 15, 20, 21, 22, 23};

// Words differ from one another and have differing bytes, so swapped halves or bytes change the
// result.
std::vector<int32_t> table(size_t n) {
    std::vector<int32_t> words(n);
    for (size_t i = 0; i < n; ++i) words[i] = static_cast<int32_t>(0x1100 + i);
    return words;
}

std::vector<RegisterWrite> pll_writes(uint32_t counter) {
    return {{0x801000, 1}, {0x801014, counter}, {0x801008, 1}};
}

// The eight writes one channel takes. The last three set offset 1, data 1 and command 1, the
// combination `streamed_channels` looks for as a start.
std::vector<RegisterWrite> streamer_writes(uint32_t channel) {
    return {{0x8004E0, channel}, {0x8004E8, 0}, {0x8004EC, 0}, {0x8004F0, 0x8000},
            {0x8004E8, 1},       {0x8004EC, 1}, {0x8004F0, 1}, {0x8004E8, 1}};
}

class Pll : public DiagTest {
protected:
    int32_t configure(int32_t mode, const std::vector<int32_t>& words, int32_t counter = kCounter) {
        return KAVREL72BrdCtrl_Configure_PLL(mode, words.data(), static_cast<int32_t>(words.size()), counter);
    }
    // The first call, without a buffer, only asks for the size; the second fills a vector of that
    // size.
    std::vector<uint8_t> mif_memory() {
        std::vector<uint8_t> bytes(kavrel_emu_mif_memory(board, nullptr, 0));
        kavrel_emu_mif_memory(board, bytes.data(), bytes.size());
        return bytes;
    }
    // Channels whose streamer was started, in order.
    std::vector<uint32_t> streamed_channels() {
        std::vector<uint32_t> out;
        for (const auto& c : reconfig_commands(board, KAVREL_EMU_RECONFIG_STREAMER))
            if (c.command == 1 && c.offset == 1 && c.data == 1) out.push_back(c.channel);
        return out;
    }
    // The entries are all the same address; only their number matters to the tests.
    std::vector<uint32_t> status_reads() {
        std::vector<uint32_t> out;
        for (uint32_t a : read_addresses(board))
            if (a == 0x801004) out.push_back(a);
        return out;
    }
    // A failing ASSERT leaves only this helper, not the test that called it. It also requires a
    // void return type.
    void initialize_adc(ParameterLists lists) {
        ASSERT_EQ(KAVREL72BrdCtrl_Initialize_ADC_Session(lists.names.data(), lists.values.data()), 0);
    }
    void initialize_dac(ParameterLists lists) {
        ASSERT_EQ(KAVREL72BrdCtrl_Initialize_DAC_Session(lists.names.data(), lists.values.data()), 0);
    }
};

TEST_F(Pll, OddTableIsPaddedWrittenOnceAndStreamedIntoListB) {
    const auto words = table(119);
    ASSERT_EQ(configure(2, words), 0);

    std::vector<RegisterWrite> expected = pll_writes(kCounter);
    // The register log shows the table as a single entry with its first word, so the full length
    // is checked through the access log instead.
    expected.push_back({0x801100, 0x11011100});  // word 1 high, word 0 low
    for (uint32_t channel : kListB)
        for (const auto& w : streamer_writes(channel)) expected.push_back(w);
    EXPECT_EQ(register_writes(board), expected);

    int mif_transfers = 0;
    for (const auto& a : access_log(board))
        if (a.address == 0x801100) {
            ++mif_transfers;
            // 119 words are padded to 120, and 120 words of two bytes make 240.
            EXPECT_EQ(a.length, 240u);
        }
    EXPECT_EQ(mif_transfers, 1);
    const auto mif = mif_memory();
    ASSERT_EQ(mif.size(), 240u);
    // The appended zero word is the high half of the last register word.
    EXPECT_EQ((std::vector<uint8_t>(mif.end() - 4, mif.end())), (std::vector<uint8_t>{0, 0, 0x11, 0x76}));
    EXPECT_EQ(streamed_channels(), kListB);
    EXPECT_EQ(setting(board, "pll_counter"), kCounter);
}

TEST_F(Pll, ModesOneAndThreeStreamTheirLists) {
    for (const auto& [mode, channels] : {std::pair{1, kListA}, std::pair{3, kListC}}) {
        clear_logs();
        EXPECT_EQ(configure(mode, table(4)), 0) << mode;
        EXPECT_EQ(streamed_channels(), channels) << mode;
    }
}

TEST_F(Pll, UnknownModeIsReportedAfterTheStreamWasWritten) {
    for (int32_t mode : {4, 0, -1}) {
        clear_logs();
        // The mode is judged only after the PLL steps and the table: all 12 bytes of the 6 words
        // arrive, and no channel is streamed.
        EXPECT_EQ(configure(mode, table(6)), KAVREL_BAD_PLL_MODE) << mode;
        auto expected = pll_writes(kCounter);
        expected.push_back({0x801100, 0x11011100});
        EXPECT_EQ(register_writes(board), expected) << mode;
        EXPECT_EQ(mif_memory().size(), 12u) << mode;
        EXPECT_TRUE(streamed_channels().empty()) << mode;
    }
}

// Either session side's skipreconfig of 1 leaves the board untouched; other
// values do not skip.
TEST_F(Pll, SkipReconfigLeavesTheBoardAlone) {
    struct Case {
        bool dac;
        const char* value;
        bool skips;
    } cases[] = {{false, "1", true}, {true, "1", true}, {false, "2", false}, {true, "0", false}};
    for (const Case& c : cases) {
        if (c.dac)
            initialize_dac({{"skipreconfig", c.value}});
        else
            initialize_adc({{"skipreconfig", c.value}});
        clear_logs();
        // Skipping and running both return 0, so only the access log tells the two apart.
        EXPECT_EQ(configure(2, table(8)), 0);
        EXPECT_EQ(access_log(board).empty(), c.skips) << (c.dac ? "DAC " : "ADC ") << c.value;
    }
}

TEST_F(Pll, VodComesFromTheSessionSideThatGaveIt) {
    for (const bool dac : {false, true}) {
        const int64_t vod = dac ? 7 : 5;
        if (dac)
            initialize_dac({{"vodvalue", "7"}});
        else
            initialize_adc({{"vodvalue", "5"}});
        clear_logs();
        ASSERT_EQ(configure(1, table(2)), 0);

        std::vector<RegisterWrite> expected;
        for (uint32_t channel : kListA) {
            const auto one = analog_write(channel, 0, static_cast<uint32_t>(vod));
            expected.insert(expected.end(), one.begin(), one.end());
        }
        const auto writes = register_writes(board);
        ASSERT_GE(writes.size(), expected.size() + 3);
        // Each of the eight channels takes four VOD writes, so the PLL sequence begins at index
        // 32.
        EXPECT_EQ(std::vector<RegisterWrite>(writes.begin(), writes.begin() + 32), expected) << dac;
        EXPECT_EQ(std::vector<RegisterWrite>(writes.begin() + 32, writes.begin() + 35), pll_writes(kCounter));
        for (uint32_t channel : kListA) {
            uint32_t value = 0;
            ASSERT_EQ(kavrel_emu_reconfig_value(board, KAVREL_EMU_RECONFIG_ANALOG, channel, 0, &value), 0);
            EXPECT_EQ(value, vod) << channel;
        }
    }
}

TEST_F(Pll, VodOnlyInModeOne) {
    initialize_adc({{"vodvalue", "5"}});
    clear_logs();
    ASSERT_EQ(configure(3, table(2)), 0);
    EXPECT_TRUE(reconfig_commands(board, KAVREL_EMU_RECONFIG_ANALOG).empty());
    // With no VOD step, the PLL mode write is the first thing the board sees.
    EXPECT_EQ(register_writes(board).front(), (RegisterWrite{0x801000, 1}));
}

TEST_F(Pll, FailingVodWriteEndsTheCall) {
    initialize_adc({{"vodvalue", "5"}});
    clear_logs();
    // Five writes pass and the sixth fails. Channel 8 takes the first four and channel 9's select
    // is the fifth, so the failure comes before the PLL is started.
    ASSERT_EQ(kavrel_emu_fault(board, "register_write", 5, 1), 0);  // channel 9's offset
    EXPECT_EQ(configure(1, table(2)), HOSTLINK_WRITE_FAILED);
    EXPECT_EQ(register_writes(board).size(), 5u);
    EXPECT_EQ(setting(board, "pll_starts"), 0);
}

// Up to ten status reads; a PLL that never reports done does not stop the
// sequence.
TEST_F(Pll, StatusIsPolledUntilDoneOrTenReads) {
    struct Case {
        int64_t lock_after_reads;
        size_t reads;
    } cases[] = {{0, 1}, {3, 4}, {9, 10}, {50, 10}};
    // The expected count is lock_after_reads + 1, limited to ten: with 9 the tenth read reports
    // done, and with 50 the polling gives up. Table and streaming follow in either case.
    for (const Case& c : cases) {
        set("pll_lock_after_reads", c.lock_after_reads);
        clear_logs();
        EXPECT_EQ(configure(2, table(2)), 0) << c.lock_after_reads;
        EXPECT_EQ(status_reads().size(), c.reads) << c.lock_after_reads;
        EXPECT_EQ(mif_memory().size(), 4u) << c.lock_after_reads;
        EXPECT_EQ(streamed_channels(), kListB) << c.lock_after_reads;
    }
}

// The first failing access ends the call with its status; nothing after it
// is attempted.
TEST_F(Pll, FirstFailingAccessEndsTheCall) {
    // `after` is the number of accesses of that kind that still succeed. Three PLL writes, one
    // table write and seven of channel 0's eight streamer writes come before index 11, which is
    // the start itself.
    struct Case {
        const char* kind;
        uint32_t after;
        int32_t status;
        size_t writes;
        size_t mif_bytes;
    } cases[] = {
        {"register_write", 0, HOSTLINK_WRITE_FAILED, 0, 0},   // PLL mode
        {"register_write", 2, HOSTLINK_WRITE_FAILED, 2, 0},   // PLL start
        {"register_read", 0, HOSTLINK_READ_FAILED, 3, 0},     // PLL status
        {"register_write", 3, HOSTLINK_WRITE_FAILED, 3, 0},   // the MIF table
        {"register_write", 11, HOSTLINK_WRITE_FAILED, 11, 8}, // channel 0's streamer start
    };
    for (const Case& c : cases) {
        // A newly plugged board for each case, so that table bytes and log entries of the case
        // before do not count.
        kavrel_emu_unplug_all();
        board = plug_and_open();
        ASSERT_EQ(kavrel_emu_fault(board, c.kind, c.after, 1), 0);
        EXPECT_EQ(configure(2, table(4)), c.status) << c.kind << " " << c.after;
        EXPECT_EQ(register_writes(board).size(), c.writes) << c.kind << " " << c.after;
        EXPECT_EQ(mif_memory().size(), c.mif_bytes) << c.kind << " " << c.after;
        EXPECT_TRUE(streamed_channels().empty()) << c.kind << " " << c.after;
    }
}

TEST_F(Pll, NoBoardIsFoundAfterThePllStepsAndBeforeTheStream) {
    initialize_adc({{"vodvalue", "5"}});
    clear_logs();
    ctx().current_board = -1;
    EXPECT_EQ(configure(1, table(4)), KAVREL_NO_BOARD);
    // A VOD value was set and mode 1 would use it, yet no VOD write appears: without a current
    // board that step is passed over silently, and the call fails only once the PLL has been
    // started.
    EXPECT_EQ(register_writes(board), pll_writes(kCounter));
    EXPECT_EQ(mif_memory().size(), 0u);
}

TEST_F(Pll, TablesBeyondTheMemoryAreRefusedBeforeAnyAccess) {
    const auto big = table(501);
    struct Case {
        const int32_t* words;
        int32_t count;
    } cases[] = {{big.data(), 501}, {big.data(), -1}, {nullptr, 1}, {big.data(), INT32_MIN}};
    for (const Case& c : cases) {
        EXPECT_EQ(KAVREL72BrdCtrl_Configure_PLL(2, c.words, c.count, kCounter), KAVREL_BEYOND_LIMITS) << c.count;
        EXPECT_TRUE(access_log(board).empty()) << c.count;
    }
    // 500 words, or 1000 bytes, is the largest table accepted.
    EXPECT_EQ(configure(2, table(500)), 0);
    EXPECT_EQ(mif_memory().size(), 1000u);
}

TEST_F(Pll, EmptyTableWritesAnEmptyStream) {
    // A null table is fine when its count is 0; the channels are still streamed.
    EXPECT_EQ(KAVREL72BrdCtrl_Configure_PLL(2, nullptr, 0, kCounter), 0);
    EXPECT_EQ(mif_memory().size(), 0u);
    EXPECT_EQ(streamed_channels(), kListB);
}

TEST_F(Pll, StreamerSequenceStopsAtTheFirstFailure) {
    EXPECT_EQ(Altera_Streamer_Based_Config(21), 0);
    EXPECT_EQ(register_writes(board), streamer_writes(21));
    // Each of the eight writes fails once in turn. The number logged equals the failing index, so
    // nothing is written after the failure.
    for (uint32_t failing = 0; failing < 8; ++failing) {
        clear_logs();
        ASSERT_EQ(kavrel_emu_fault(board, "register_write", failing, 1), 0);
        EXPECT_EQ(Altera_Streamer_Based_Config(21), HOSTLINK_WRITE_FAILED) << failing;
        EXPECT_EQ(register_writes(board).size(), failing) << failing;
    }
}

// The measurement is unsigned and needs no current board.
TEST_F(Pll, ReferenceClockReadsTheMeasurement) {
    ctx().current_board = -1;
    // The second value has its top bit set; sign extension on the way to 64 bits would turn it
    // into 0xFFFFFFFFFFFFFFFF.
    for (const int64_t clock : {int64_t{0x102}, int64_t{0xFFFFFFFF}}) {
        set("reference_clock", clock);
        uint64_t value = 1;
        EXPECT_EQ(KAVREL72BrdCtrl_Reference_Clock_Frequency(&value), 0);
        EXPECT_EQ(value, static_cast<uint64_t>(clock));
    }
    ASSERT_EQ(kavrel_emu_fault(board, "register_read", 0, 1), 0);
    // Starts at 1 so that the 0 expected after the failed read is known to come from the call.
    uint64_t value = 1;
    EXPECT_EQ(KAVREL72BrdCtrl_Reference_Clock_Frequency(&value), HOSTLINK_READ_FAILED);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(KAVREL72BrdCtrl_Reference_Clock_Frequency(nullptr), KAVREL_BEYOND_LIMITS);
}

}  // namespace
