// The virtual board's link-diagnostics models, driven through plain register
// transfers as a host would.
#include <vector>

#include "kavrel/emu.h"
#include "support/virtual_board.h"

namespace {

using namespace kavrel::test;

class DiagModels : public OpenBoardTest {
protected:
    // Channel, offset, data, command of one controller group.
    void command(uint32_t base, uint32_t channel, uint32_t offset, uint32_t data, uint32_t cmd) {
        // The command word goes last, because writing it is what runs the command on the channel,
        // offset and data already in place.
        bus_write(base, channel);
        bus_write(base + 0xC, offset);
        bus_write(base + 0x10, data);
        bus_write(base + 0x8, cmd);
    }
    // Command 1 stores a value in the eye monitor's group. The tests use offset 0 to switch the
    // monitor on, 1 for the phase, 2 for the step and 3 to pick the half of the eye.
    void eyeq(uint32_t channel, uint32_t offset, uint32_t value) { command(0x800440, channel, offset, value, 1); }
    // ASSERT in a helper only leaves the helper: after a refused setting the test is marked failed
    // but runs on.
    void set(const char* name, int64_t value) { ASSERT_EQ(kavrel_emu_set(board, name, value), 0) << name; }

    std::vector<kavrel_emu_reconfig_command> commands() {
        std::vector<kavrel_emu_reconfig_command> out(kavrel_emu_reconfig_count(board));
        for (size_t i = 0; i < out.size(); ++i) kavrel_emu_reconfig_at(board, i, &out[i]);
        return out;
    }
};

// The streamer sequence of a transceiver reconfiguration: every command
// write is logged with the words it found, command 0 included.
TEST_F(DiagModels, ControllerLogsEveryCommandWrite) {
    const uint32_t streamer = 0x8004E0;
    bus_write(streamer, 12);
    bus_write(streamer + 0x8, 0);
    bus_write(streamer + 0xC, 0);
    bus_write(streamer + 0x10, 0x8000);
    bus_write(streamer + 0x8, 1);
    // The channel is not written again, as the controller's words keep their values between
    // commands.
    bus_write(streamer + 0xC, 1);
    bus_write(streamer + 0x10, 1);
    bus_write(streamer + 0x8, 1);
    const auto log = commands();
    // Eight register writes but three log entries, one for each write of the command word.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].group, KAVREL_EMU_RECONFIG_STREAMER);
    EXPECT_EQ(log[0].command, 0u);
    EXPECT_EQ(log[1].channel, 12u);
    EXPECT_EQ(log[1].offset, 0u);
    EXPECT_EQ(log[1].data, 0x8000u);
    EXPECT_EQ(log[2].offset, 1u);
    EXPECT_EQ(log[2].data, 1u);

    uint32_t v = 0;
    ASSERT_EQ(kavrel_emu_reconfig_value(board, KAVREL_EMU_RECONFIG_STREAMER, 12, 0, &v), 0);
    EXPECT_EQ(v, 0x8000u);
    EXPECT_EQ(kavrel_emu_reconfig_value(board, KAVREL_EMU_RECONFIG_ANALOG, 12, 0, &v), -1);  // groups are apart
    kavrel_emu_reconfig_clear(board);
    EXPECT_EQ(kavrel_emu_reconfig_count(board), 0u);
}

TEST_F(DiagModels, ReadCommandAnswersInTheDataWord) {
    command(0x800420, 9, 4, 0xCAFE, 1);
    // Command 2 reads back what command 1 stored for the same channel and offset. The answer
    // replaces the 0 just put in the data word, at base + 0x10.
    command(0x800420, 9, 4, 0, 2);
    EXPECT_EQ(bus_read(0x800430), 0xCAFEu);
    // The 0x77 is there to be overwritten, so a read that did nothing would show.
    command(0x800420, 9, 5, 0x77, 2);  // never written
    EXPECT_EQ(bus_read(0x800430), 0u);
    // The log entry of a read holds the answer, not the data word found before it.
    EXPECT_EQ(commands().back().data, 0u);
}

TEST_F(DiagModels, EyesExistForChannels0To31) {
    int64_t v = -1;
    EXPECT_EQ(kavrel_emu_get(board, "eye31_no_result_phases", &v), 0);
    EXPECT_EQ(kavrel_emu_get(board, "eye32_width", &v), -1);
    EXPECT_EQ(kavrel_emu_get(board, "eye0_centre_phase", &v), 0);
    EXPECT_EQ(v, 16);
}

class PatternCheckerModel : public DiagModels {
protected:
    // Starts a measurement; true when bit 1 (result ready) rose.
    bool measure(uint32_t mode = 2) {
        // The mode has to be in place before bit 0 starts the run. The status is read just once,
        // so a measurement has to be ready at the first look.
        bus_write(0x800028, mode);
        bus_write(0x800020, 1);
        return (bus_read(0x800020) & 2) != 0;
    }
    // Counters are 64 bits wide in two registers, the low half first and the high half at + 4. A
    // bit count of 2^36 reads as 0 in the low one and 0x10 in the high one.
    uint64_t counter(uint32_t low) { return uint64_t{bus_read(low + 4)} << 32 | bus_read(low); }
};

TEST_F(PatternCheckerModel, MeasuresThePointTheMonitorSamples) {
    // The monitor is switched on for channel 3, and the measurements below follow its phase and
    // step without naming the channel again.
    eyeq(3, 0, 1);
    eyeq(3, 1, 16);  // centre phase, step 0
    eyeq(3, 2, 0);
    ASSERT_TRUE(measure());
    EXPECT_EQ(counter(0x800034), 0u);
    EXPECT_EQ(counter(0x80002C), uint64_t{1} << 36);

    eyeq(3, 2, 24);  // one step above the default opening
    ASSERT_TRUE(measure());
    EXPECT_EQ(counter(0x800034), 1u);
    eyeq(3, 3, 4);  // the lower half, as far open by default
    ASSERT_TRUE(measure());
    EXPECT_EQ(counter(0x800034), 1u);
    set("eye3_lower_height", 30);
    ASSERT_TRUE(measure());
    // Step 24 is now inside the lower half, which opens to 30, so the error from the default
    // height disappears.
    EXPECT_EQ(counter(0x800034), 0u);
}

TEST_F(PatternCheckerModel, MonitorOffSamplesTheCentre) {
    // Phase 0 is far from the centre and closed. With the monitor off it must not matter, and
    // switching the monitor on without touching the phase brings the errors back.
    eyeq(3, 1, 0);
    eyeq(3, 0, 0);
    ASSERT_TRUE(measure());
    EXPECT_EQ(counter(0x800034), 0u);
    eyeq(3, 0, 1);
    ASSERT_TRUE(measure());
    EXPECT_GT(counter(0x800034), 0u);
}

TEST_F(PatternCheckerModel, NoResultWithoutModeTwoOrEyeOrAtMaskedPhases) {
    eyeq(3, 0, 1);
    eyeq(3, 1, 5);
    // Mode 1 gives no result even though the channel has an eye and no phase is masked yet.
    EXPECT_FALSE(measure(1));
    set("eye3_no_result_phases", 1 << 5);
    // Bit n of the mask stands for phase n, so 1 << 5 silences phase 5 and leaves phase 6
    // measurable.
    EXPECT_FALSE(measure());
    eyeq(3, 1, 6);
    EXPECT_TRUE(measure());
    eyeq(40, 0, 1);  // no eye there
    EXPECT_FALSE(measure());
}

class BerbModel : public DiagModels {
protected:
    void start(uint32_t channel, uint32_t control, int64_t dwell) {
        // Only offset 0 of the monitor is written here, so a half chosen earlier through offset 3
        // stays chosen.
        eyeq(channel, 0, control);
        bus_write(0x93C008, static_cast<uint32_t>(dwell));
        // The dwell is split over two registers. The cast to unsigned before the shift keeps a
        // negative value's bits: -50 goes out as 0xFFFFFFCE and 0xFFFFFFFF.
        bus_write(0x93C00C, static_cast<uint32_t>(static_cast<uint64_t>(dwell) >> 32));
        // The channel sits from bit 2 up and bit 0 starts the scan. It is written low and then
        // high to give a rising edge, for channel 6 as 0x18 and then 0x19.
        bus_write(0x93C000, channel << 2);
        bus_write(0x93C000, channel << 2 | 1);
    }
    bool finished() { return (bus_read(0x93C000) & 2) != 0; }
    // Error and bit count of record p x 64 + s.
    std::pair<uint64_t, uint64_t> record(int p, int s) {
        // Records are 16 bytes, 64 steps to a phase. Phase 16, step 9 is record 1033, at 0x904090.
        const uint32_t at = 0x900000 + static_cast<uint32_t>(p * 64 + s) * 16;
        uint8_t b[16] = {};
        EXPECT_EQ(Read_U32_register(at, b, 16), 0);
        const auto word = [&](int i) {
            // Each 32-bit word arrives with its high byte first, yet the low word of each 64-bit
            // count precedes the high one.
            return uint64_t{b[4 * i]} << 24 | uint64_t{b[4 * i + 1]} << 16 | uint64_t{b[4 * i + 2]} << 8 | b[4 * i + 3];
        };
        return {word(1) << 32 | word(0), word(3) << 32 | word(2)};
    }
};

TEST_F(BerbModel, ScansTheHalfTheModeSelects) {
    set("eye6_height", 10);
    set("eye6_lower_height", 20);
    start(6, 7, 100);
    ASSERT_TRUE(finished());
    // A height of 10 leaves steps 0 to 9 free of errors. Step 10 is the first outside, with 1
    // error, and two steps further it is 256.
    EXPECT_EQ(record(16, 9), std::make_pair(uint64_t{0}, uint64_t{1} << 36));
    EXPECT_EQ(record(16, 10).first, 1u);
    EXPECT_EQ(record(16, 12).first, 256u);

    eyeq(6, 3, 4);
    start(6, 7, 100);
    ASSERT_TRUE(finished());
    // The lower half has its own height of 20, so the first error moves from step 10 to step 20.
    EXPECT_EQ(record(16, 19).first, 0u);
    EXPECT_EQ(record(16, 20).first, 1u);
}

TEST_F(BerbModel, StatusRisesAfterTheSetPollsAndTheBlockFillsThen) {
    set("berb_done_after_polls", 1);
    start(2, 7, 1);
    // With the setting at 1, one status read answers not done and the next one done. Reading the
    // block in between doesn't count as a poll.
    EXPECT_FALSE(finished());
    EXPECT_EQ(record(0, 0).second, 0u);  // not yet scanned
    EXPECT_TRUE(finished());
    EXPECT_EQ(record(0, 0).second, uint64_t{1} << 36);
    // Once up, the bit stays up however often it is read.
    EXPECT_TRUE(finished());
    bus_write(0x93C000, 2 << 2);  // arming clears the bit
    EXPECT_FALSE(finished());
}

TEST_F(BerbModel, NoBitsComparedWithoutBerbControlOrDwell) {
    // Control without BERB, a dwell of zero and a negative dwell. The scan still reports that it
    // finished, so a bit count of 0 is what shows that nothing was compared.
    for (const auto& [control, dwell] : {std::pair<uint32_t, int64_t>{1, 100}, {7, 0}, {7, -50}}) {
        start(2, control, dwell);
        ASSERT_TRUE(finished());
        EXPECT_EQ(record(0, 63), std::make_pair(uint64_t{0}, uint64_t{0})) << control << " " << dwell;
    }
}

TEST_F(DiagModels, PrbsResultsAppearWhenTheRunStops) {
    set("prbs_result1", 9);
    set("prbs_result3", -1);
    bus_write(0x940020, 1);
    // While the run is on the result still reads 0; clearing the start bit makes it appear.
    EXPECT_EQ(bus_read(0x940030), 0u);
    bus_write(0x940020, 0);
    EXPECT_EQ(bus_read(0x940030), 9u);
    // Results lie 4 bytes apart, so result 3 is at 0x940038, and a setting of -1 reads as all
    // ones.
    EXPECT_EQ(bus_read(0x940038), 0xFFFFFFFFu);
}

TEST_F(DiagModels, CodeErrorCountsOnceStarted) {
    for (const char* lane : {"cer_lane0_errors", "cer_lane3_errors", "cer_lane7_errors"}) set(lane, 0xFFFFFFFF);
    EXPECT_EQ(bus_read(0x80104), 0u);
    EXPECT_EQ(bus_read(0x8000C), 0u);
    bus_write(0x80000, 1);
    EXPECT_EQ(bus_read(0x80104), 0xFFFFFFFFu);
    // Lanes lie 0x100 apart from 0x80104, so this is lane 3, and 0x80204 is lane 1, which was
    // given no errors.
    EXPECT_EQ(bus_read(0x80404), 0xFFFFFFFFu);
    EXPECT_EQ(bus_read(0x80204), 0u);
    EXPECT_EQ(bus_read(0x8000C), 0xFFFFFFFDu);  // the sum, 3 x (2^32 - 1)
    // Three full lanes make 3 x 2^32 - 3, which is 2 in the high word and 0xFFFFFFFD in the low. A
    // 32-bit sum would lose that 2.
    EXPECT_EQ(bus_read(0x80010), 2u);
}

}  // namespace
