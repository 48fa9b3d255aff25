// Faults and bad input the sweep found on the revision-D board library,
// each through the C exports as a host meets it: a buffer overrun, capture
// files half written under their final names, statuses that name the wrong
// fault, and waits that poll without a pause.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "kavrel/brdctl.h"
#include "kavrel/emu.h"
#include "kavrel/ftdi_d2xx.h"
#include "kavrel/hostlink.h"
#include "support/temp_file.h"
#include "sweep/revision_d_steps.h"

namespace {

using namespace kavrel::sweep;
namespace fs = std::filesystem;

int64_t setting(int board, const char* name) {
    int64_t v = -1;
    EXPECT_EQ(kavrel_emu_get(board, name, &v), 0) << name;
    return v;
}

struct ReadbackResult {
    int32_t status = 0, kept = 0, legacy = 0, zero = 0, more = 0;
    uint32_t total = 0;
};

class RevisionDFaults : public ::testing::Test {
protected:
    void SetUp() override {
        KAVREL72BrdCtrl_Close_KVR_Ports();
        kavrel_emu_unplug_all();
        board = kavrel_emu_plug("RE10RARa", 1);
        folder = work_folder("faults");
        fs::create_directories(folder / "Quorvex Data");
        capture_path = (folder / "ADC Temp.bin").string();
    }
    void TearDown() override {
        KAVREL72BrdCtrl_Close_KVR_Ports();
        kavrel_emu_unplug_all();
    }

    ReadbackResult to_memory(std::vector<uint16_t>& buffer, int32_t stride, uint32_t timeout_ms = 1000) {
        ReadbackResult r;
        r.status = KAVREL72BrdCtrl_Read_DDR_to_Memory(
            capture_path.c_str(), nullptr, nullptr, nullptr, console::kReadbackPattern.data(),
            static_cast<int32_t>(console::kReadbackPattern.size()), console::kPostOps.data(),
            console::kPostOperands.data(), static_cast<int32_t>(console::kPostOps.size()), timeout_ms, &r.kept,
            &r.total, &r.legacy, &r.zero, &r.more, 0, buffer.data(), stride);
        return r;
    }
    ReadbackResult to_files(uint32_t& total) {
        std::vector<int32_t> preview(static_cast<size_t>(kChannels) * 65536);
        ReadbackResult r;
        r.total = total;
        r.status = KAVREL72BrdCtrl_Read_DDR_to_File(
            capture_path.c_str(), nullptr, nullptr, preview.data(), console::kReadbackPattern.data(),
            static_cast<int32_t>(console::kReadbackPattern.size()), console::kPostOps.data(),
            console::kPostOperands.data(), static_cast<int32_t>(console::kPostOps.size()), 1000, &r.kept, &r.total,
            &r.legacy, &r.zero, &r.more);
        total = r.total;
        return r;
    }
    std::vector<std::string> folder_entries(const fs::path& where) const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(where)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    int board = -1;
    fs::path folder;
    std::string capture_path;
};

// Each channel gets kStride samples of a capture; a stride of 1000 cannot
// hold them. The buffer is exactly four strides long, so a write past any
// channel's stride would be caught by the sanitizer.
TEST_F(RevisionDFaults, AStrideSmallerThanAChannelsSamplesIsRefusedBeforeAnyTransfer) {
    ASSERT_TRUE(adc_session());
    ASSERT_EQ(start_capture(), 0);
    const int64_t readouts = setting(board, "readout_starts");
    kavrel_emu_access_clear(board);
    std::vector<uint16_t> buffer(4 * 1000, 0x5A5A);
    EXPECT_EQ(to_memory(buffer, 1000).status, KAVREL_BEYOND_LIMITS);
    EXPECT_EQ(kavrel_emu_access_count(board), 0u);
    EXPECT_EQ(setting(board, "readout_starts"), readouts);
    EXPECT_EQ(buffer, std::vector<uint16_t>(4 * 1000, 0x5A5A));

    // Exactly what a channel receives fits.
    std::vector<uint16_t> whole(static_cast<size_t>(kChannels) * kStride);
    const ReadbackResult r = to_memory(whole, kStride);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.more, 0);
}

// The capture of the earlier files must survive a capture that fails, and
// a failed capture leaves no temporary beside them.
TEST_F(RevisionDFaults, AFailedCaptureLeavesTheEarlierFilesAndNoTemporaries) {
    const auto files = channel_files(folder);
    for (const auto& f : files) write_file(f, "earlier capture");
    ASSERT_TRUE(adc_session());
    for (const char* kind : {"bulk_in_short", "unplug"}) {
        SCOPED_TRACE(kind);
        ASSERT_EQ(start_capture(), 0);
        ASSERT_EQ(kavrel_emu_fault(board, kind, 1, 1), 0);
        uint32_t total = 0;
        EXPECT_NE(to_files(total).status, 0);
        for (const auto& f : files) {
            Fingerprint now, earlier;
            EXPECT_EQ(now.add_file(f).take(), earlier.add(std::string("earlier capture")).take()) << f;
        }
        EXPECT_EQ(folder_entries(folder / "Quorvex Data"),
                  (std::vector<std::string>{"ADC Temp0.bin", "ADC Temp1.bin", "ADC Temp2.bin", "ADC Temp3.bin"}));
        if (std::string(kind) == "unplug") break;
        kavrel_emu_fault(board, kind, 0, 0);
        ASSERT_EQ(start_capture(), 0);
        const ReadbackResult ok = to_files(total);
        ASSERT_EQ(ok.status, 0);
        EXPECT_EQ(fs::file_size(files[0]), 2u * kStride);  // the new capture replaced them whole
        for (const auto& f : files) write_file(f, "earlier capture");
    }
}

// A capture of 101 chunks is read in ten calls; a failure in the last one
// still leaves the earlier files as they were, and every temporary goes.
TEST_F(RevisionDFaults, AMultiCycleCaptureTakesTheFinalNamesOnlyOnceComplete) {
    const auto files = channel_files(folder);
    for (const auto& f : files) write_file(f, "earlier capture");
    ASSERT_TRUE(adc_session());
    constexpr uint32_t kSamples = 101 * 262144;
    ASSERT_EQ(KAVREL72BrdCtrl_Start_ADC_to_DDR(kSamples, nullptr, 2, 0), 0);
    ASSERT_EQ(KAVREL72BrdCtrl_Write_Config2(132, nullptr), 0);
    uint32_t total = 0;
    int calls = 0;
    for (ReadbackResult r; calls == 0 || r.more == 1; ++calls) {
        if (calls == 9) {
            ASSERT_EQ(kavrel_emu_fault(board, "bulk_in_short", 0, 1), 0);  // in the last call
        }
        r = to_files(total);
        if (calls < 9) {
            ASSERT_EQ(r.status, 0) << calls;
            ASSERT_EQ(r.more, 1) << calls;
            Fingerprint now, earlier;
            EXPECT_EQ(now.add_file(files[0]).take(), earlier.add(std::string("earlier capture")).take());
        } else {
            EXPECT_EQ(r.status, HOSTLINK_BULK_READ_FAILED);
            EXPECT_EQ(r.more, 0);
            break;
        }
    }
    EXPECT_EQ(calls, 9);
    for (const auto& f : files) EXPECT_EQ(fs::file_size(f), std::string("earlier capture").size()) << f;
    EXPECT_EQ(folder_entries(folder / "Quorvex Data"),
              (std::vector<std::string>{"ADC Temp0.bin", "ADC Temp1.bin", "ADC Temp2.bin", "ADC Temp3.bin"}));
}

// A capture that never completes: the wait keeps its time-out but pauses
// between its polls instead of hammering the board.
TEST_F(RevisionDFaults, TheCaptureWaitPausesBetweenPolls) {
    ASSERT_TRUE(adc_session());
    ASSERT_EQ(kavrel_emu_set(board, "software_trigger_ignored", 1), 0);
    ASSERT_EQ(start_capture(), 0);
    const uint64_t reads = kavrel_emu_fault_ops(board, "register_read");
    std::vector<uint16_t> buffer(static_cast<size_t>(kChannels) * kStride);
    EXPECT_EQ(to_memory(buffer, kStride, 200).status, KAVREL_CAPTURE_TIMEOUT);
    // Without a pause this is tens of thousands of polls.
    EXPECT_LT(kavrel_emu_fault_ops(board, "register_read") - reads, 500u);
}

// The side channel's read: a queue that never fills costs the time-out, at
// a pause between polls.
TEST_F(RevisionDFaults, TheTimedReadPausesBetweenPolls) {
    ASSERT_EQ(connect_board(), 0);
    FT_HANDLE port_c = 0;
    ASSERT_EQ(FT_OpenEx("RE10RARaC", FT_OPEN_BY_SERIAL_NUMBER, &port_c), FT_OK);
    ASSERT_EQ(FT_SetBitMode(port_c, 0x1B, FT_BITMODE_SYNC_BITBANG), FT_OK);
    const uint64_t polls = kavrel_emu_fault_ops(board, "ftdi_status");
    ASSERT_EQ(kavrel_emu_fault(board, "ftdi_queue", 0, 1), 0);
    uint8_t tx[3] = {0x80, 0x01, 0}, rx[3] = {};
    EXPECT_EQ(Config_Register_Write_Read(tx, 3, 200, rx), KAVREL_READ_TIMEOUT);
    EXPECT_LT(kavrel_emu_fault_ops(board, "ftdi_status") - polls, 500u);
}

// Input files that are folders: they open, but no byte can be read.
TEST_F(RevisionDFaults, AFolderAsAPatternFileCannotBeRead) {
    ASSERT_TRUE(dac_session());
    ASSERT_EQ(configure_dac(), 0);
    ASSERT_EQ(KAVREL72BrdCtrl_Start_DDR_to_DAC(65536, 0), 0);
    int32_t done = 7;
    EXPECT_EQ(KAVREL72BrdCtrl_Write_DDR_from_File(folder.c_str(), 0, 0, &done), KAVREL_FILE_ERROR);
    const kavrel::test::InFolder log_here(folder);  // its diagnostic log lands there
    EXPECT_EQ(KAVREL72BrdCtrl_Write_DDR_Data(folder.c_str(), 0, 16, &done, 1, 1), KAVREL_FILE_ERROR);
}

}  // namespace
