// Readback to memory from a virtual board: exact samples per channel, the
// kept counts, cycles, trimming, and what a failing step leaves behind.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "brdctl/adc/post_processing.h"
#include "readback_fixture.h"
#include "support/console_lists.h"
#include "support/usbfs_face.h"

namespace kavrel::test {
namespace {

using ReadToMemory = ReadbackTest;

// Arms captures of a known ramp or tone and checks what the memory readback leaves in the buffer,
// the outputs, the session record, the channel files and the board's own counters. A test usually
// adjusts the record or the emulator first, arms the capture, then calls the readback once per
// cycle until it no longer reports more. The buffer holds one region per channel, a stride apart,
// and the fixture carries the running total between calls. The later tests inject faults or pass
// refused inputs and check which outputs, files and board accesses result.
size_t open_descriptors() {
    // The iterator's own descriptor on the directory is counted too. It is in every count alike,
    // so two results can be compared but neither is exact.
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
}

TEST_F(ReadToMemory, ConsoleCaptureDeliversEveryChannelInOneCall) {
    // 262144 samples over four channels make 65536 per channel, which is also the stride below.
    arm(262144);
    std::vector<uint16_t> buffer(4 * 65536, 0xDEAD);
    const auto r = to_memory(buffer, 65536);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.kept, 262144);
    EXPECT_EQ(r.total, 262144u);
    EXPECT_EQ(r.more, 0);
    EXPECT_EQ(r.legacy_state, -7);  // written on a file-open failure only
    EXPECT_EQ(r.zero, -7);
    for (int c = 0; c < 4; ++c)
        for (uint64_t i = 0; i < 65536; ++i)
            ASSERT_EQ(buffer[c * 65536 + i], console_ramp(c, i)) << "channel " << c << " sample " << i;
    EXPECT_EQ(record().cycle_index, 0u);
    // Two 16-bit samples fit in one word, so 262144 samples are 131072 words.
    EXPECT_EQ(setting(board_, "readout_length"), 131072);  // 32-bit words
    EXPECT_EQ(setting(board_, "readout_starts"), 1);
}

// The console's run through the exports only: its lists, configuration,
// capture with the software trigger, the trigger wait and the readback.
TEST_F(ReadToMemory, ConsoleRunFromItsListsToTheSamples) {
    std::string names = kConsoleNames, values = kConsoleValues;
    ASSERT_EQ(KAVREL72BrdCtrl_Initialize_ADC_Session(names.data(), values.data()), 0);
    const double rate = 122880000.0;
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(KAVREL72BrdCtrl_Configure_KAVREL72_ADC_Session(&rate), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\n\nconfig_reg_count = 0");
    ASSERT_EQ(KAVREL72BrdCtrl_Start_ADC_to_DDR(262144, nullptr, 2, 0), 0);
    ASSERT_EQ(KAVREL72BrdCtrl_Write_Config2(132, nullptr), 0);
    int32_t busy = 0;
    // The limit of ten polls ends the loop if the value never comes; the assertion after it then
    // reports that.
    for (int poll = 0; poll < 10 && busy != 8; ++poll) ASSERT_EQ(KAVREL72BrdCtrl_Check_ADC_Busy(&busy), 0);
    ASSERT_EQ(busy, 8);

    std::vector<uint16_t> buffer(4 * 65536);
    ReadbackResult r;
    // Primes the loop for its first pass; after that the flag comes from the latest call.
    r.more = 1;
    while (r.more == 1) {
        r = to_memory(buffer, 65536);
        ASSERT_EQ(r.status, 0);
    }
    EXPECT_EQ(r.kept, 262144);
    EXPECT_EQ(r.total, 262144u);
    for (int c = 0; c < 4; ++c)
        for (uint64_t i = 0; i < 65536; ++i) ASSERT_EQ(buffer[c * 65536 + i], console_ramp(c, i));
}

TEST_F(ReadToMemory, LastChunkIsTrimmedToTheRequest) {
    // The record and the pattern passed to the call describe the same layout, so both change
    // together.
    record().numberofchannels = 2;
    set_channel_pattern(record(), std::vector<int32_t>{1, 2});
    arm(1000);
    // The capture is larger than the request: 32768 words for 1000 samples. The readback therefore
    // has a surplus to cut off.
    ASSERT_EQ(record().capture_words, 32768u);
    const int32_t stride = 600;
    // The marker value shows which entries the call wrote. A stride of 600 leaves 100 entries of
    // each region past the 500 samples expected.
    std::vector<uint16_t> buffer(2 * stride, 0xDEAD);
    const int32_t pattern[] = {1, 2};
    // Giving just the pattern keeps the other defaults, so the samples are still converted with
    // the XOR.
    const auto r = to_memory(buffer, stride, {pattern});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.kept, 1000);
    // The total counts what was captured, before the trim; the kept count is taken after it.
    EXPECT_EQ(r.total, 32768u);
    for (int c = 0; c < 2; ++c) {
        // With two channels a row is two words: channel 1's sample 3 is word 7, delivered as
        // 0x8007.
        for (int i = 0; i < 500; ++i) ASSERT_EQ(buffer[c * stride + i], (2 * i + c) ^ 0x8000);
        for (int i = 500; i < stride; ++i) ASSERT_EQ(buffer[c * stride + i], 0xDEAD) << "beyond the trim";
    }
}

TEST_F(ReadToMemory, ChannelZeroSlotsAreDropped) {
    record().numberofchannels = 2;
    set_channel_pattern(record(), std::vector<int32_t>{1, 0, 2, 0});
    arm(262144);
    std::vector<uint16_t> buffer(2 * 65536);
    const int32_t pattern[] = {1, 0, 2, 0};
    // Empty operation lists leave the ramp words as captured, so no 0x8000 appears in the expected
    // values.
    const auto r = to_memory(buffer, 65536, {pattern, {}, {}});
    ASSERT_EQ(r.status, 0);
    // Half of the four slots in a row are dropped, and both counts leave them out: 262144 / 4 rows
    // times 2 channels is 131072.
    EXPECT_EQ(r.kept, 131072);
    EXPECT_EQ(r.total, 131072u);
    for (uint32_t i = 0; i < 65536; ++i) {
        // A row is four words, with channel 1 in slot 0 and channel 2 in slot 2. Row 3 thus gives
        // 12 and 14. The cast follows the 16-bit ramp, which is back at 0 in row 16384.
        ASSERT_EQ(buffer[i], static_cast<uint16_t>(4 * i));
        ASSERT_EQ(buffer[65536 + i], static_cast<uint16_t>(4 * i + 2));
    }
}

TEST_F(ReadToMemory, ReversesTheBitsOfEachSample) {
    record().numberofbits = 14;
    record().lsb_msbfirst = 1;
    arm(262144);
    std::vector<uint16_t> buffer(4 * 65536);
    ASSERT_EQ(to_memory(buffer, 65536, {kConsolePattern, {}, {}}).status, 0);
    // Bit 0 of a 14-bit sample moves to bit 13, so 1 becomes 8192.
    EXPECT_EQ(buffer[1], 8192);  // word 1
    // The XOR takes the conversion back out of console_ramp, because this call runs no operations
    // and reverses the raw word.
    for (uint64_t i = 0; i < 65536; i += 97)
        ASSERT_EQ(buffer[2 * 65536 + i], brdctl::reverse_bits(console_ramp(2, i) ^ 0x8000u, 14));
}

TEST_F(ReadToMemory, CaptureOfManyChunksTakesOneCallPerCycle) {
    // 101 chunks are read in ten cycles: nine of 11 chunks and a last one of 2.
    arm(101 * 262144);
    ASSERT_EQ(record().cycle_count, 10u);
    // Room for the largest cycle, 11 chunks per channel; later cycles reuse the same regions.
    std::vector<uint16_t> buffer(4 * 11 * 65536);
    ReadbackCall call;
    // In this mode the call writes the channel files as well as the buffer.
    call.file_mode = 1;
    std::vector<ReadbackResult> calls;
    do {
        calls.push_back(to_memory(buffer, 11 * 65536, call));
        ASSERT_EQ(calls.back().status, 0);
        if (calls.size() == 1) {
            // The index stands at the next cycle between calls and is back at 0 after the last, so
            // the record itself carries the position.
            EXPECT_EQ(record().cycle_index, 1u);
        }
    } while (calls.back().more == 1 && calls.size() < 20);
    ASSERT_EQ(calls.size(), 10u);
    // Kept counts follow the decimation ratio, 101 here: every 101st sample of
    // a channel's 11 (then 2) chunks of 65536.
    EXPECT_EQ(calls.front().kept, 4 * (11 * 65536 / 101));
    // Integer division comes before the factor of four: 131072 / 101 is 1297, so four channels
    // keep 5188.
    EXPECT_EQ(calls.back().kept, 4 * (2 * 65536 / 101));
    EXPECT_EQ(calls.back().total, 101u * 262144);
    EXPECT_EQ(record().cycle_index, 0u);
    EXPECT_EQ(setting(board_, "readout_starts"), 1);  // the readout is started once
    // The last call wrote its two chunks from the start of each region.
    for (uint64_t i = 0; i < 2 * 65536; i += 1001) ASSERT_EQ(buffer[3 * 11 * 65536 + i], console_ramp(3, i));
    // The files hold the whole capture, appended call by call.
    for (int c = 0; c < 4; ++c) {
        const auto samples = channel_samples(c);
        // The files are not thinned out by the ratio that governs the kept counts; each has all
        // 65536 samples of all 101 chunks.
        ASSERT_EQ(samples.size(), 101u * 65536);
        for (size_t i = 0; i < samples.size(); i += 4099) ASSERT_EQ(samples[i], console_ramp(c, i)) << i;
    }
}

// The last cycle of a capture rounded up to whole chunks writes only the
// rest of each channel's share, so a region of one cycle's chunks holds it.
TEST_F(ReadToMemory, TrimmedCaptureOfManyCyclesFitsARegionOfOneCycle) {
    const uint32_t requested = 101 * 262144 - 1000;
    arm(requested);
    ASSERT_EQ(record().cycle_count, 10u);
    const int32_t stride = 11 * 65536;
    std::vector<uint16_t> buffer(4 * size_t{stride}, 0xDEAD);
    ReadbackCall call;
    call.file_mode = 1;
    ReadbackResult r;
    int calls = 0;
    do {
        r = to_memory(buffer, stride, call);
        ASSERT_EQ(r.status, 0) << "call " << calls;
    } while (r.more == 1 && ++calls < 20);
    ASSERT_EQ(calls, 9);
    const uint64_t share = requested / 4, last = share - 9 * uint64_t{stride};
    for (int c = 0; c < 4; ++c) {
        for (uint64_t i = 0; i < last; i += 997) ASSERT_EQ(buffer[c * stride + i], console_ramp(c, 9 * stride + i));
        ASSERT_EQ(buffer[c * stride + last - 1], console_ramp(c, share - 1));
        ASSERT_EQ(buffer[c * stride + last], console_ramp(c, 8 * stride + last)) << "the cycle before's sample stays";
        EXPECT_EQ(channel_samples(c).size(), share);
    }
}

// How many of the four channels' first `per_channel` samples, each channel
// per_channel entries after the last, differ from the capture's.
size_t wrong_samples(const std::vector<uint16_t>& buffer, size_t per_channel) {
    // Returns a count, so a damaged buffer is reported once with its extent and not sample by
    // sample.
    size_t wrong = 0;
    for (int c = 0; c < 4; ++c)
        for (size_t i = 0; i < per_channel; ++i) wrong += buffer[c * per_channel + i] != console_ramp(c, i);
    return wrong;
}

// The chunks of a call are read ahead: on the usbfs face the board sees
// several bulk reads in flight at once; on either face every sample
// delivered is the capture's.
TEST_F(ReadToMemory, ChunksOfACallAreReadAheadAndArriveIntact) {
    arm(6 * 262144);
    std::vector<uint16_t> buffer(4 * 6 * 65536);
    const auto r = to_memory(buffer, 6 * 65536);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.more, 0);
    EXPECT_EQ(wrong_samples(buffer, 6 * 65536), 0u);
    if (usbfs_face()) {
        EXPECT_GE(setting(board_, "usbfs_max_in_flight"), 2);
    }
}

// A bulk read that does not come is tried again after a device reset, at
// most three times in all (a third failure is in the failure table); the
// reads behind it start again and the capture arrives whole.
TEST_F(ReadToMemory, ReadThatDoesNotComeIsTriedAgainAfterAReset) {
    for (const uint32_t failures : {1u, 2u}) {
        SCOPED_TRACE(testing::Message() << failures << " failures");
        arm(4 * 262144);
        // Each pass is a new capture. Without this the second pass would hand in the total of the
        // first.
        total_ = 0;
        // The counter runs on across the passes, so the test compares the difference.
        const int64_t resets = setting(board_, "fx3_resets");
        // The first bulk read passes and the following ones fail, as many as the pass asks for.
        // Both values stay below the three failures that end a call.
        ASSERT_EQ(kavrel_emu_fault(board_, "bulk_in", 1, failures), 0);
        std::vector<uint16_t> buffer(4 * 4 * 65536);
        ASSERT_EQ(to_memory(buffer, 4 * 65536).status, 0);
        EXPECT_EQ(wrong_samples(buffer, 4 * 65536), 0u);
        EXPECT_EQ(setting(board_, "fx3_resets") - resets, failures);
    }
}

TEST_F(ReadToMemory, CaptureThatNeverCompletesTimesOut) {
    // Has to be set before arming, because arm fires the trigger at once.
    kavrel_emu_set(board_, "software_trigger_ignored", 1);
    arm(262144);
    std::vector<uint16_t> buffer(4 * 65536);
    ReadbackCall call;
    call.timeout_ms = 30;
    const auto t0 = std::chrono::steady_clock::now();
    const auto r = to_memory(buffer, 65536, call);
    EXPECT_EQ(r.status, KAVREL_CAPTURE_TIMEOUT);
    // Only the lower bound is checked; an upper one would depend on how busy the machine is.
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(30));
    EXPECT_EQ(r.more, 0);
    EXPECT_EQ(record().cycle_index, 0u);
    // The wait for completion comes before the readout start, so a timeout leaves the readout
    // untouched.
    EXPECT_EQ(setting(board_, "readout_starts"), 0);
}

TEST_F(ReadToMemory, CompletionIsAwaitedPollByPoll) {
    kavrel_emu_set(board_, "capture_done_after_polls", 25);
    arm(262144);
    std::vector<uint16_t> buffer(4 * 65536);
    ASSERT_EQ(to_memory(buffer, 65536).status, 0);
    size_t polls = 0;
    for (const auto& a : access_log(board_))
        if (!a.write && a.address == 0x420000) ++polls;
    // 25 polls find the capture still running and the 26th finds it done.
    EXPECT_EQ(polls, 26u);
}

// One injected fault and the status it must lead to. The fault lets `after` operations of its kind
// pass and then fails `count` of them. A short bulk read ends the call at its first occurrence,
// while a missing one needs three failures, since the first two are retried.
struct FailureCase {
    const char* kind;
    uint32_t after;
    uint32_t count;
    int32_t status;
};

class ReadToMemoryFailure : public ReadbackTest, public ::testing::WithParamInterface<FailureCase> {};

// Two chunks; the fault hits the second one (or the readout start).
TEST_P(ReadToMemoryFailure, EndsTheCallClosesTheFilesAndTheRetryStartsAfresh) {
    const FailureCase& f = GetParam();
    arm(2 * 262144);
    std::vector<uint16_t> buffer(4 * 2 * 65536);
    ReadbackCall call;
    call.file_mode = 1;
    // Taken before the failing call, so a channel file left open would show as a higher count
    // afterwards.
    const size_t descriptors = open_descriptors();
    // Injected after arming: with `after` at 0, a register fault set earlier would hit the capture
    // start instead of the readback.
    kavrel_emu_fault(board_, f.kind, f.after, f.count);
    const auto failed = to_memory(buffer, 2 * 65536, call);
    EXPECT_EQ(failed.status, f.status);
    EXPECT_EQ(failed.more, 0);
    EXPECT_EQ(failed.kept, 0);
    // The fixture stores this zero as its running total, so the retry also counts from the start.
    EXPECT_EQ(failed.total, 0u);
    EXPECT_EQ(record().cycle_index, 0u);
    EXPECT_EQ(open_descriptors(), descriptors);

    // Clears what the failed call may have delivered, so the samples checked below come from the
    // retry.
    std::fill(buffer.begin(), buffer.end(), 0);
    // The capture is not armed again; it can still be read from its beginning after a failure.
    const auto retry = to_memory(buffer, 2 * 65536, call);
    ASSERT_EQ(retry.status, 0);
    EXPECT_EQ(retry.kept, 262144);  // ratio 2
    for (int c = 0; c < 4; ++c) {
        for (uint64_t i = 0; i < 2 * 65536; i += 37) ASSERT_EQ(buffer[c * 2 * 65536 + i], console_ramp(c, i));
        // Exactly two chunks per file: the retry replaces what the failed call had written and
        // does not append to it.
        EXPECT_EQ(channel_samples(c).size(), 2u * 65536);
    }
}

// The fault's name becomes the test's name, so it has to be unique in this list and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Faults, ReadToMemoryFailure,
    ::testing::Values(FailureCase{"bulk_in_short", 1, 1, HOSTLINK_BULK_READ_FAILED},
                      FailureCase{"bulk_in", 1, 3, HOSTLINK_BULK_READ_FAILED},
                      FailureCase{"register_write", 0, 1, HOSTLINK_WRITE_FAILED},
                      FailureCase{"register_read", 0, 1, HOSTLINK_READ_FAILED}),
    [](const auto& info) { return std::string(info.param.kind); });

TEST_F(ReadToMemory, SamplesWiderThan16BitsTakeTwoEntriesAndFourFileBytes) {
    record().numberofbits = 20;
    arm(262144);
    const int32_t ops[] = {0}, operands[] = {-4};  // four bits up: 20-bit values
    // The stride counts 16-bit entries, so 65536 wide samples need 131072 of them per channel.
    std::vector<uint16_t> buffer(4 * 2 * 65536);
    ReadbackCall call{kConsolePattern, ops, operands};
    call.file_mode = 1;
    ASSERT_EQ(to_memory(buffer, 2 * 65536, call).status, 0);
    const auto samples = channel_samples(1);
    ASSERT_EQ(samples.size(), 2u * 65536);
    for (uint64_t i = 0; i < 65536; i += 13) {
        // Sample 1024 of channel 1 is ramp word 4098; shifted up by four it is 65568, or 0x10020.
        // The low entry is then 0x0020 and the high one 1, in the buffer and in the file alike.
        const uint32_t value = uint32_t{console_ramp(1, i) ^ 0x8000u} << 4;
        ASSERT_EQ(buffer[2 * 65536 + 2 * i], static_cast<uint16_t>(value));
        ASSERT_EQ(buffer[2 * 65536 + 2 * i + 1], value >> 16);
        ASSERT_EQ(samples[2 * i], static_cast<uint16_t>(value));
        ASSERT_EQ(samples[2 * i + 1], value >> 16);
    }
}

// A 12-bit converter's tones, packed four channels to 48 bits.
TEST_F(ReadToMemory, BitPackedToneCaptureDeliversTheConverterCodes) {
    ASSERT_EQ(kavrel_emu_set_source(board_,
                                    "tones:bits=12;packing=C1S1[11:0],C2S1[11:0],C3S1[11:0],C4S1[11:0];"
                                    "ch1=0.01/0.9/0;ch2=0.013/0.5/0;ch3=0.0005/0.99/0;ch4=0.25/0.1/0"),
              0);
    record().numberofbits = 12;
    set_channel_pattern(record(), std::vector<int32_t>{1, 2, 3, 4});
    // Matches the packing given to the source: each field names the channel, the sample and its
    // highest and lowest bit. The two descriptions have to change together.
    set_bitpacking(record(), std::vector<BitpackField>{{1, 1, 11, 0}, {2, 1, 11, 0}, {3, 1, 11, 0}, {4, 1, 11, 0}});
    arm(262144);
    std::vector<uint16_t> buffer(4 * 65536);
    const auto r = to_memory(buffer, 65536, {kConsolePattern, {}, {}});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.kept, 262144);
    // The same figures as in the source string above; a change there has to be repeated here.
    const double frequency[] = {0.01, 0.013, 0.0005, 0.25}, amplitude[] = {0.9, 0.5, 0.99, 0.1};
    for (int c = 0; c < 4; ++c)
        for (uint64_t i = 0; i < 65536; ++i) {
            const double phase = 2 * std::numbers::pi * frequency[c] * static_cast<double>(i);
            const double v = amplitude[c] * 2047 * std::sin(phase);
            // Codes are offset binary around 2048. The last channel's sample 1 is 0.1 * 2047 =
            // 204.7, rounded to 205, so its code is 2253.
            ASSERT_EQ(buffer[c * 65536 + i], std::llround(v) + 2048) << "channel " << c << " sample " << i;
        }
}

TEST_F(ReadToMemory, InputsBeyondItsLimitsChangeNothing) {
    arm(262144);
    // Drops the accesses made by arming, so the empty log at the end shows that no refused call
    // reached the board.
    kavrel_emu_access_clear(board_);
    std::vector<uint16_t> buffer(4 * 65536);
    const std::vector<int32_t> long_pattern(101, 1), negative{1, -1}, too_high{1, 101};
    struct Case {
        const char* name;
        std::function<ReadbackResult()> call;
    };
    const Case cases[] = {
        {"33 channels", [&] {
             // The record is put back inside the case, so the next case is refused for its own
             // input and not for this one.
             record().numberofchannels = 33;
             auto r = to_memory(buffer, 65536);
             record().numberofchannels = 4;
             return r;
         }},
        {"pattern of 101", [&] { return to_memory(buffer, 65536, {long_pattern}); }},
        {"negative channel", [&] { return to_memory(buffer, 65536, {negative}); }},
        {"channel beyond 100", [&] { return to_memory(buffer, 65536, {too_high}); }},
        {"no pattern", [&] { return to_memory(buffer, 65536, {std::span<const int32_t>{}}); }},
        {"negative stride", [&] { return to_memory(buffer, -1); }},
        {"samples above 32 bits", [&] {
             record().numberofbits = 33;
             auto r = to_memory(buffer, 65536);
             record().numberofbits = 16;
             return r;
         }},
        {"slot total above 100", [&] {
             record().channel_slot_count_total = 101;
             auto r = to_memory(buffer, 65536);
             record().channel_slot_count_total = 8;
             return r;
         }},
        {"capture path shorter than its file name", [&] {
             // One character short of the file name. Neither this case nor the next restores
             // path_, so a case added after them would run with the changed path.
             path_ = "ADC Temp.bi";
             ReadbackCall c;
             c.file_mode = 1;
             return to_memory(buffer, 65536, c);
         }},
        {"file names longer than 99", [&] {
             path_ = std::string(80, 'x') + "/ADC Temp.bin";  // 93 characters, the names 103
             ReadbackCall c;
             c.file_mode = 1;
             return to_memory(buffer, 65536, c);
         }},
    };
    for (const Case& c : cases) {
        const auto r = c.call();
        EXPECT_EQ(r.status, KAVREL_BEYOND_LIMITS) << c.name;
        // -1 and -7 are the values the result starts with: a refused call writes none of its
        // outputs.
        EXPECT_EQ(r.kept, -1) << c.name;
        EXPECT_EQ(r.more, -7) << c.name;
    }
    int32_t kept = 0, more = 0;
    uint32_t total = 0;
    // The wrapper derives the counts from its lists and always passes output pointers, so these
    // calls go to the export directly. The first announces one operation without an operand list,
    // the second has no kept count and the third no buffer.
    const int32_t ops[] = {1};
    EXPECT_EQ(KAVREL72BrdCtrl_Read_DDR_to_Memory("x", nullptr, nullptr, nullptr, kConsolePattern, 8, ops, nullptr, 1,
                                                 10, &kept, &total, nullptr, nullptr, &more, 0, buffer.data(), 65536),
              KAVREL_BEYOND_LIMITS);
    EXPECT_EQ(KAVREL72BrdCtrl_Read_DDR_to_Memory("x", nullptr, nullptr, nullptr, kConsolePattern, 8, nullptr, nullptr,
                                                 0, 10, nullptr, &total, nullptr, nullptr, &more, 0, buffer.data(),
                                                 65536),
              KAVREL_BEYOND_LIMITS);
    EXPECT_EQ(KAVREL72BrdCtrl_Read_DDR_to_Memory("x", nullptr, nullptr, nullptr, kConsolePattern, 8, nullptr, nullptr,
                                                 0, 10, &kept, &total, nullptr, nullptr, &more, 0, nullptr, 65536),
              KAVREL_BEYOND_LIMITS);
    EXPECT_TRUE(access_log(board_).empty());
    EXPECT_EQ(record().cycle_index, 0u);
}

TEST_F(ReadToMemory, NoCurrentBoard) {
    arm(262144);
    // Done after arming, since starting the capture needs the board.
    ctx().current_board = brdctl::kNoBoard;
    std::vector<uint16_t> buffer(4 * 65536);
    const auto r = to_memory(buffer, 65536);
    EXPECT_EQ(r.status, KAVREL_NO_BOARD);
    EXPECT_EQ(r.more, -7);
    EXPECT_EQ(r.kept, -1);
}

TEST_F(ReadToMemory, CaptureFileThatCannotBeOpened) {
    arm(262144);
    std::filesystem::remove_all(dir_.path() / "Quorvex Data");  // the folder is not created
    record().legacy_read_flag = 1;
    record().cycle_index = 0;
    std::vector<uint16_t> buffer(4 * 65536);
    ReadbackCall call;
    call.file_mode = 1;
    // A value other than zero shows that the call clears the total even though it fails.
    total_ = 77;
    const auto r = to_memory(buffer, 65536, call);
    EXPECT_EQ(r.status, KAVREL_FILE_ERROR);
    EXPECT_EQ(r.legacy_state, 1);
    EXPECT_EQ(r.zero, 0);
    // Unlike the other failures here, this one leaves the flag at 1, so a loop that looks at the
    // flag alone would go on; the status has to be checked first.
    EXPECT_EQ(r.more, 1);
    EXPECT_EQ(r.total, 0u);
    EXPECT_EQ(r.kept, 0);
    // The files are opened before the readout is started.
    EXPECT_EQ(setting(board_, "readout_starts"), 0);
}

}  // namespace
}  // namespace kavrel::test
