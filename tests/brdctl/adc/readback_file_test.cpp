// Readback to files: the per-channel capture files, the thinned-out preview,
// the register window of firmware types 2 and 7, and the file names.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "brdctl/adc/capture_files.h"
#include "readback_fixture.h"
#include "support/console_lists.h"

namespace kavrel::test {
namespace {

using ReadToFiles = ReadbackTest;

// Runs captures on an emulated board and reads the results back from disk. A test arms a capture,
// calls to_files once for each cycle it needs, and checks the returned status and counts, the
// files through channel_samples, and the preview, where channel c of the console session starts at
// c * 65536. Tests that inspect the access log clear it after arming, so that it holds readback
// traffic alone. total_ belongs to one readback, so a test that arms a second capture sets it back
// to 0 before reading.
TEST_F(ReadToFiles, ConsoleCaptureFillsTheFilesAndThePreview) {
    arm(262144);
    // Samples are 16 bits wide and never come out as -1, so an entry that was not written stands
    // out.
    std::vector<int32_t> preview(4 * 65536, -1);
    const auto r = to_files(preview);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.kept, 262144);
    EXPECT_EQ(r.total, 262144u);
    EXPECT_EQ(r.more, 0);
    for (int c = 0; c < 4; ++c) {
        const auto samples = channel_samples(c);
        ASSERT_EQ(samples.size() * 2, 131072u);
        for (uint64_t i = 0; i < 65536; ++i) {
            ASSERT_EQ(samples[i], console_ramp(c, i));
            ASSERT_EQ(preview[c * 65536 + i], console_ramp(c, i));
        }
    }
}

// A second capture to the same path takes the files' names over: the
// folder then holds the new capture's files and nothing else.
TEST_F(ReadToFiles, NewCaptureReplacesTheEarlierFilesAndLeavesNothingElse) {
    // The longer capture goes first: if its files were written over without being replaced or cut,
    // they would still hold 131072 samples per channel instead of 65536.
    for (const uint32_t samples : {2u * 262144, 262144u}) {
        arm(samples);
        total_ = 0;
        std::vector<int32_t> preview(4 * 65536);
        ASSERT_EQ(to_files(preview).status, 0);
    }
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path() / "Quorvex Data"))
        names.push_back(entry.path().filename().string());
    // A directory iterator returns entries in no specified order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"ADC Temp0.bin", "ADC Temp1.bin", "ADC Temp2.bin", "ADC Temp3.bin"}));
    for (int c = 0; c < 4; ++c) EXPECT_EQ(channel_samples(c).size(), 65536u) << c;
}

TEST_F(ReadToFiles, ConsoleListsThroughTheExportsToTheFiles) {
    std::string names = kConsoleNames, values = kConsoleValues;
    ASSERT_EQ(KAVREL72BrdCtrl_Initialize_ADC_Session(names.data(), values.data()), 0);
    const double rate = 122880000.0;
    ::testing::internal::CaptureStdout();
    // Standard output is captured around this call to keep what it may print out of the test log.
    ASSERT_EQ(KAVREL72BrdCtrl_Configure_KAVREL72_ADC_Session(&rate), 0);
    ::testing::internal::GetCapturedStdout();
    arm(262144);
    int32_t busy = 0;
    ASSERT_EQ(KAVREL72BrdCtrl_Check_ADC_Busy(&busy), 0);
    ASSERT_EQ(busy, 8);
    std::vector<int32_t> preview(4 * 65536);
    const auto r = to_files(preview);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.more, 0);
    for (int c = 0; c < 4; ++c) {
        const auto samples = channel_samples(c);
        ASSERT_EQ(samples.size(), 65536u);
        for (uint64_t i = 0; i < 65536; ++i) ASSERT_EQ(samples[i], console_ramp(c, i));
    }
}

TEST_F(ReadToFiles, LargeCaptureKeepsEverySixteenthSampleInThePreview) {
    arm(4 * 1048576);
    // One entry more than the preview needs; it must still be -1 afterwards, which shows that the
    // call stops at 4 * 65536.
    std::vector<int32_t> preview(4 * 65536 + 1, -1);
    const auto r = to_files(preview);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.kept, 4 * 65536);
    EXPECT_EQ(preview.back(), -1);
    for (int c = 0; c < 4; ++c) {
        const auto samples = channel_samples(c);
        ASSERT_EQ(samples.size() * 2, 2u << 20);  // 2 MiB
        // Each channel has 1048576 samples for 65536 preview entries, so the ratio is 16 and entry
        // i is sample 16 * i.
        for (uint64_t i = 0; i < 65536; ++i) ASSERT_EQ(preview[c * 65536 + i], console_ramp(c, 16 * i));
        // A spot check to save time. The step is odd, so it does not keep landing on the same
        // offset within blocks of a power of two.
        for (uint64_t i = 0; i < samples.size(); i += 511) ASSERT_EQ(samples[i], console_ramp(c, i));
    }
}

TEST_F(ReadToFiles, FirmwareType7ReadsEachChunkThroughTheWindow) {
    kavrel_emu_set(board_, "firmware_type", 7);
    arm(262144);
    kavrel_emu_access_clear(board_);
    std::vector<int32_t> preview(4 * 65536);
    ASSERT_EQ(to_files(preview).status, 0);
    std::vector<uint32_t> window;
    for (const auto& a : access_log(board_)) {
        EXPECT_NE(a.address, 0x22010004u);  // no DDR readout start
        EXPECT_NE(a.address, 0x22010000u);
        // Addresses from 0x10000000 up to 0x20000000 are the register window; other reads, such as
        // status polls, are passed over.
        if (!a.write && a.address >= 0x10000000 && a.address < 0x20000000) {
            EXPECT_EQ(a.length, 16384u);
            window.push_back(a.address);
        }
    }
    // One chunk of 262144 words is 524288 bytes, which makes 32 reads of 16384 bytes.
    ASSERT_EQ(window.size(), 32u);
    // The reads must follow on without gaps, 0x4000 being 16384; the last starts at 0x1007C000.
    for (uint32_t j = 0; j < 32; ++j) EXPECT_EQ(window[j], 0x10000000 + 0x4000 * j);
    for (int c = 0; c < 4; ++c) {
        const auto samples = channel_samples(c);
        ASSERT_EQ(samples.size(), 65536u);
        for (uint64_t i = 0; i < 65536; ++i) ASSERT_EQ(samples[i], console_ramp(c, i));
    }
}

// A capture of an odd number of words: the window's last read is short, and
// the files come out as through the bulk endpoint.
TEST_F(ReadToFiles, WindowAndBulkEndpointDeliverTheSameCapture) {
    // Two active slots over three channels scale the 32768 samples to 32768 * 2 / 3 = 21845 words,
    // an odd number.
    record().numberofchannels = 3;
    set_channel_pattern(record(), std::vector<int32_t>{1, 2});
    const int32_t pattern[] = {1, 2};
    std::vector<std::vector<uint16_t>> files[2];
    for (int type : {0, 2}) {
        kavrel_emu_set(board_, "firmware_type", type);
        arm(32768);
        ASSERT_EQ(record().capture_words, 21845u);
        kavrel_emu_access_clear(board_);
        total_ = 0;  // a new readback
        std::vector<int32_t> preview(3 * 32768);
        ASSERT_EQ(to_files(preview, {pattern}).status, 0);
        // Type 0 goes to files[0] and type 2 to files[1]. The third channel is kept too, although
        // the pattern gives it no slot.
        for (int c = 0; c < 3; ++c) files[type / 2].push_back(channel_samples(c));
        if (type == 2) {
            std::vector<uint32_t> lengths;
            for (const auto& a : access_log(board_))
                if (!a.write && a.address >= 0x10000000 && a.address < 0x20000000) lengths.push_back(a.length);
            // After two full reads 43690 - 32768 = 10922 bytes remain, rounded up to 10924.
            EXPECT_EQ(lengths, (std::vector<uint32_t>{16384, 16384, 10924}));  // 43690 bytes, whole 4-byte groups
        }
    }
    for (int c = 0; c < 3; ++c) {
        ASSERT_EQ(files[0][c].size(), files[1][c].size()) << c;
        for (size_t i = 0; i < files[0][c].size(); ++i) ASSERT_EQ(files[0][c][i], files[1][c][i]) << c << " " << i;
    }
    // Two empty files would pass the comparison above.
    ASSERT_FALSE(files[0][0].empty());
    // With two slots per repeat, sample 1 of the first channel is word 2 of the capture, here with
    // its top bit flipped.
    EXPECT_EQ(files[0][0][1], 2 ^ 0x8000);
}

TEST_F(ReadToFiles, FailingWindowReadEndsTheCall) {
    kavrel_emu_set(board_, "firmware_type", 7);
    arm(262144);
    // The first five register reads succeed, so the fourth of the chunk's 32 window reads is the
    // one that fails.
    kavrel_emu_fault(board_, "register_read", 2 + 3, 1);  // completion poll, firmware type, three window reads
    std::vector<int32_t> preview(4 * 65536);
    const auto r = to_files(preview);
    EXPECT_EQ(r.status, HOSTLINK_READ_FAILED);
    // Reported as 0 although the capture was not read, so a caller that loops while there is more
    // stops here.
    EXPECT_EQ(r.more, 0);
    EXPECT_EQ(r.kept, 0);
    // The failed cycle is not counted as done.
    EXPECT_EQ(record().cycle_index, 0u);
    EXPECT_TRUE(channel_samples(0).empty());  // created, and nothing unpacked from a partial chunk
}

TEST_F(ReadToFiles, FirmwareTypeNotedAtCompletionGovernsEveryCycle) {
    kavrel_emu_set(board_, "firmware_type", 7);
    // 101 chunks are planned as 10 cycles, 9 of them with 11 chunks, so the second to_files below
    // still reads a full cycle.
    arm(101 * 262144);
    std::vector<int32_t> preview(4 * 65536);
    ASSERT_EQ(to_files(preview).status, 0);
    // Changed between two cycles of one readback: if the type were read again, the second cycle
    // would leave the window.
    kavrel_emu_set(board_, "firmware_type", 0);  // not read again
    kavrel_emu_access_clear(board_);
    const auto r = to_files(preview);
    ASSERT_EQ(r.status, 0);
    size_t window_reads = 0;
    for (const auto& a : access_log(board_))
        if (a.address >= 0x10000000 && a.address < 0x20000000) ++window_reads;
    // The log was cleared after the first cycle, so this is the second one alone: 11 chunks of 32
    // reads, 352 in total.
    EXPECT_EQ(window_reads, 11u * 32);
}

TEST_F(ReadToFiles, ArgumentsTheCallCannotHold) {
    arm(262144);
    std::vector<int32_t> preview(4 * 65536);
    // The path has to end in "ADC Temp.bin"; here the last letter is missing.
    path_ = "ADC Temp.bi";
    EXPECT_EQ(to_files(preview).status, KAVREL_BEYOND_LIMITS);
    path_ = std::string(88, 'x') + "ADC Temp.bin";  // 100 characters
    EXPECT_EQ(to_files(preview).status, KAVREL_BEYOND_LIMITS);
    int32_t kept = 0, legacy = 0, zero = 0, more = 0;
    uint32_t total = 0;
    EXPECT_EQ(KAVREL72BrdCtrl_Read_DDR_to_File(path_.c_str(), nullptr, nullptr, nullptr, kConsolePattern, 8, nullptr,
                                               nullptr, 0, 10, &kept, &total, &legacy, &zero, &more),
              KAVREL_BEYOND_LIMITS);
    EXPECT_EQ(KAVREL72BrdCtrl_Read_DDR_to_File(nullptr, nullptr, nullptr, preview.data(), kConsolePattern, 8, nullptr,
                                               nullptr, 0, 10, &kept, &total, &legacy, &zero, &more),
              KAVREL_BEYOND_LIMITS);
    // The refusals come before the board is asked to start a readout.
    EXPECT_EQ(setting(board_, "readout_starts"), 0);
}

TEST_F(ReadToFiles, FolderThatDoesNotExist) {
    arm(262144);
    // Removed after arming, so the capture itself is in order and only creating the files can
    // fail.
    std::filesystem::remove_all(dir_.path() / "Quorvex Data");
    std::vector<int32_t> preview(4 * 65536);
    const auto r = to_files(preview);
    EXPECT_EQ(r.status, KAVREL_FILE_ERROR);
    EXPECT_EQ(r.legacy_state, 0);
    EXPECT_EQ(r.zero, 0);
    // Unlike the failed window read, this error leaves more at 1, so a caller has to look at the
    // status before looping on it.
    EXPECT_EQ(r.more, 1);
}

TEST(CaptureFileNames, ComeFromTheCapturePathsFolder) {
    std::string name;
    // The ending "ADC Temp.bin" is taken off, and the data folder and the numbered file name are
    // put in its place.
    ASSERT_TRUE(brdctl::channel_file_name("C:/Data/ADC Temp.bin", 0, name));
    EXPECT_EQ(name, "C:/Data/Quorvex Data/ADC Temp0.bin");
    ASSERT_TRUE(brdctl::channel_file_name("C:/Data/ADC Temp.bin", 1, name));
    EXPECT_EQ(name, "C:/Data/Quorvex Data/ADC Temp1.bin");
    // Without a folder in the path the name stays relative.
    ASSERT_TRUE(brdctl::channel_file_name("ADC Temp.bin", 31, name));
    EXPECT_EQ(name, "Quorvex Data/ADC Temp31.bin");
    name = "unchanged";
    // One character short of the required ending.
    EXPECT_FALSE(brdctl::channel_file_name("DC Temp.bin", 0, name));
    const std::string folder(73, 'x');
    // 73 for the folder, 13 for "Quorvex Data/" and 14 for "ADC Temp10.bin" make 100. Channel 9
    // needs one digit less and fits with 99, so the limit depends on the channel number as well as
    // on the path.
    EXPECT_FALSE(brdctl::channel_file_name((folder + "ADC Temp.bin").c_str(), 10, name));  // a name of 100
    EXPECT_TRUE(brdctl::channel_file_name((folder + "ADC Temp.bin").c_str(), 9, name));
    EXPECT_EQ(name.size(), 99u);
}

}  // namespace
}  // namespace kavrel::test
