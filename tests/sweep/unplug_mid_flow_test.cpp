// A cable pulled in the middle of a flow of the revision-D board library:
// the board disappears at a transfer of the flow, at several places spread
// over the transfers of its clean run (the "unplug" fault, not a race). The call reports a failure within its
// time-outs, keeps no file open, leaves no capture file changed under its
// final name, and once the board is plugged in again the next connection
// and the same flow work.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "kavrel/brdctl.h"
#include "kavrel/emu.h"
#include "kavrel/hostlink.h"
#include "sweep/revision_d_steps.h"
#include "sweep/sweep.h"

namespace {

using namespace kavrel::sweep;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The longest single wait of any transfer (hostlink's endpoint time-out).
constexpr auto kTransferTimeOut = std::chrono::milliseconds(10000);
// Places of the unplug, spread over each flow's transfers.
constexpr uint64_t kPositions = 6;

std::string content(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string("missing");
}

// Files of `folder` this process holds open.
std::vector<std::string> open_files_under(const fs::path& folder) {
    std::vector<std::string> out;
    const std::string prefix = fs::canonical(folder).string() + "/";
    for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const fs::path target = fs::read_symlink(fd.path(), ec);
        if (!ec && target.string().rfind(prefix, 0) == 0) out.push_back(target.string());
    }
    return out;
}

std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(folder)) names.push_back(e.path().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct UnplugCase {
    const char* name;
    std::function<bool(const fs::path& folder)> set_up;      // before the flow, never faulted
    std::function<int32_t(const fs::path& folder)> run;      // the flow's status
    int32_t success;
};

bool capture_started(const fs::path&) { return adc_session() && start_capture() == 0; }

int32_t capture_to_files(const fs::path& folder) {
    const std::string path = (folder / "ADC Temp.bin").string();
    std::vector<int32_t> preview(static_cast<size_t>(kChannels) * 65536);
    int32_t kept = 0, legacy = 0, zero = 0, more = 1;
    uint32_t total = 0;
    int32_t status = 0;
    while (status == 0 && more == 1) {
        status = KAVREL72BrdCtrl_Read_DDR_to_File(
            path.c_str(), nullptr, nullptr, preview.data(), console::kReadbackPattern.data(),
            static_cast<int32_t>(console::kReadbackPattern.size()), console::kPostOps.data(),
            console::kPostOperands.data(), static_cast<int32_t>(console::kPostOps.size()), 1000, &kept, &total,
            &legacy, &zero, &more);
    }
    return status;
}

int32_t capture_to_memory(const fs::path& folder) {
    const std::string path = (folder / "ADC Temp.bin").string();
    std::vector<uint16_t> buffer(static_cast<size_t>(kChannels) * kStride);
    int32_t kept = 0, legacy = 0, zero = 0, more = 1;
    uint32_t total = 0;
    int32_t status = 0;
    while (status == 0 && more == 1) {
        status = KAVREL72BrdCtrl_Read_DDR_to_Memory(
            path.c_str(), nullptr, nullptr, nullptr, console::kReadbackPattern.data(),
            static_cast<int32_t>(console::kReadbackPattern.size()), console::kPostOps.data(),
            console::kPostOperands.data(), static_cast<int32_t>(console::kPostOps.size()), 1000, &kept, &total,
            &legacy, &zero, &more, 0, buffer.data(), kStride);
    }
    return status;
}

std::string pattern() {
    std::string bytes(2 * kPatternSamples, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 5 + i / 509);
    return bytes;
}

// The pattern file, and the upload configured and started.
bool upload_started(const fs::path& folder) {
    std::ofstream(folder / "pattern.bin", std::ios::binary) << pattern();
    return dac_session() && configure_dac() == 0 && KAVREL72BrdCtrl_Start_DDR_to_DAC(kPatternSamples, 0) == 0;
}

int32_t upload_from_file(const fs::path& folder) {
    const std::string path = (folder / "pattern.bin").string();
    int32_t done = 0, status = 0;
    for (int calls = 0; status == 0 && done != 1 && calls < 100; ++calls)
        status = KAVREL72BrdCtrl_Write_DDR_from_File(path.c_str(), 0, 0, &done);
    return status;
}

int32_t upload_from_array(const fs::path&) {
    static const std::string bytes = pattern();
    int32_t done = 0;
    return KAVREL72BrdCtrl_Write_DDR_from_Array(reinterpret_cast<const uint8_t*>(bytes.data()), 0, 10000, nullptr,
                                                kPatternSamples, &done);
}

bool write_image(const fs::path& folder) {
    std::string image(300000, '\0');  // five chunks of the download
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>(i * 13);
    std::ofstream(folder / "image.rbf", std::ios::binary) << image;
    return connect_board() == 0;
}

int32_t spi_bridge(const fs::path&) {
    std::vector<uint8_t> data(256), back(256);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 3);
    const auto count = static_cast<uint32_t>(data.size());
    if (const int32_t s = KAVREL72BrdCtrl_Altera_Write_Bytes("KAVREL72 A", 0xFB, 3000000, 0x1000, data.data(), count, 0);
        s != 0)
        return s;
    if (const int32_t s = KAVREL72BrdCtrl_Altera_Read_Bytes("KAVREL72 A", 0xFB, 3000000, 0x1000, back.data(), count, 0);
        s != 0)
        return s;
    return back == data ? 0 : -1;
}

const UnplugCase kCases[] = {
    {"capture_readback_to_files", capture_started, capture_to_files, 0},
    {"capture_readback_to_memory", capture_started, capture_to_memory, 0},
    {"upload_from_file", upload_started, upload_from_file, 0},
    {"upload_from_array", upload_started, upload_from_array, 0},
    {"fpga_download", write_image,
     [](const fs::path& folder) { return KAVREL72BrdCtrl_Load_Firmware((folder / "image.rbf").c_str()); },
     KAVREL_FIRMWARE_LOADED},
    {"spi_bridge", [](const fs::path&) { return connect_board() == 0; }, spi_bridge, 0},
};

class UnplugMidFlow : public ::testing::TestWithParam<UnplugCase> {
protected:
    void SetUp() override {
        folder = work_folder(GetParam().name);
        fs::create_directories(folder / "Quorvex Data");
        for (const auto& f : channel_files(folder)) write_file(f, "an earlier capture");
    }
    void TearDown() override {
        KAVREL72BrdCtrl_Close_KVR_Ports();
        kavrel_emu_unplug_all();
    }
    // A fresh board and the flow's set-up, then the flow; its status, the
    // transfers it made and how long it took.
    int32_t run(uint64_t& transfers, Clock::duration& took, int64_t unplug_after = -1) {
        KAVREL72BrdCtrl_Close_KVR_Ports();
        kavrel_emu_unplug_all();
        board = kavrel_emu_plug("RE10RARa", 1);
        EXPECT_TRUE(GetParam().set_up(folder));
        const uint64_t before = kavrel_emu_fault_ops(board, "unplug");
        if (unplug_after >= 0) kavrel_emu_fault(board, "unplug", static_cast<uint32_t>(unplug_after), 1);
        const auto t0 = Clock::now();
        const int32_t status = GetParam().run(folder);
        took = Clock::now() - t0;
        transfers = kavrel_emu_fault_ops(board, "unplug") - before;
        return status;
    }

    fs::path folder;
    int board = -1;
};

TEST_P(UnplugMidFlow, FailsClosesItsFilesAndWorksAfterThePlugIsBack) {
    const UnplugCase& c = GetParam();
    uint64_t transfers = 0;
    Clock::duration clean_took{};
    ASSERT_EQ(run(transfers, clean_took), c.success) << "the clean run";
    ASSERT_GE(transfers, 4u);
    // Not before the first transfer, and not at the last: that one may be
    // a clean-up the result does not show (the FX3 reset after a finished
    // download, the port's mode reset after an SPI transaction).
    for (const uint64_t after : sample_indexes(transfers - 1, kPositions)) {
        if (after == 0) continue;
        SCOPED_TRACE("unplugged after " + std::to_string(after) + " of " + std::to_string(transfers) + " transfers");
        const std::vector<std::string> files_before = entries(folder);
        std::vector<std::string> earlier_capture;
        for (const auto& f : channel_files(folder)) earlier_capture.push_back(content(f));

        uint64_t faulted_transfers = 0;
        Clock::duration took{};
        const int32_t status = run(faulted_transfers, took, static_cast<int64_t>(after));
        std::printf("%s: unplugged after %llu of %llu transfers: status %d\n", c.name,
                    static_cast<unsigned long long>(after), static_cast<unsigned long long>(transfers), status);
        EXPECT_NE(status, c.success);
        EXPECT_NE(status, 0);
        EXPECT_LT(took, clean_took + kTransferTimeOut) << "waited past the time-outs";
        EXPECT_EQ(open_files_under(folder), std::vector<std::string>{});
        // Capture files stay as they were under their final names, and
        // nothing is left beside them.
        EXPECT_EQ(entries(folder), files_before);
        for (size_t i = 0; i < kChannels; ++i)
            EXPECT_EQ(content(channel_files(folder)[i]), earlier_capture[i]) << channel_files(folder)[i];

        // Plugged in again: the next connection, then the flow, work.
        board = kavrel_emu_plug("RE10RARa", 1);
        ASSERT_TRUE(c.set_up(folder));
        EXPECT_EQ(c.run(folder), c.success);
    }
}

INSTANTIATE_TEST_SUITE_P(Flows, UnplugMidFlow, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
