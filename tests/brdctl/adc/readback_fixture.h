// A virtual board with the console's session, and the readback calls the
// tests make on it, with their outputs.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "adc_session.h"
#include "support/board_library.h"
#include "support/temp_file.h"

namespace kavrel::test {

// Drives the readback exports against a virtual board and gathers their outputs in one result per
// call. Setup opens the board and applies the console's session to its record; a test then arms a
// capture and reads it back to memory or to files. The running total stays in the fixture and is
// passed into the next call, so consecutive calls continue one capture. Expected samples come from
// the ramp function at the end.
struct ReadbackCall {
    std::span<const int32_t> pattern = kConsolePattern;
    std::span<const int32_t> ops = kXorOp;
    std::span<const int32_t> operands = kXorOffsetBinary;
    uint32_t timeout_ms = 1000;
    int32_t file_mode = 0;
};

class ReadbackTest : public BoardLibraryTest {
protected:
    void SetUp() override {
        BoardLibraryTest::SetUp();
        board_ = plug_and_open();
        console_session(record());
        std::filesystem::create_directory(dir_.path() / "Quorvex Data");
        path_ = (dir_.path() / "ADC Temp.bin").string();
    }

    // Starts the capture and, in mode 2, fires the software trigger.
    void arm(uint32_t samples, int32_t mode = 2) {
        // A fatal assertion here leaves the helper but not the test, which goes on without a
        // running capture.
        ASSERT_EQ(KAVREL72BrdCtrl_Start_ADC_to_DDR(samples, nullptr, mode, 0), 0);
        if (mode == 2) {
            ASSERT_EQ(KAVREL72BrdCtrl_Write_Config2(132, nullptr), 0);
        }
    }

    ReadbackResult to_memory(std::vector<uint16_t>& buffer, int32_t stride, const ReadbackCall& c = {}) {
        ReadbackResult r;
        // The total is both input and output: a test that arms a second capture has to zero total_
        // first.
        r.total = total_;
        r.status = KAVREL72BrdCtrl_Read_DDR_to_Memory(
            path_.c_str(), nullptr, nullptr, nullptr, c.pattern.data(), static_cast<int32_t>(c.pattern.size()),
            c.ops.data(), c.operands.data(), static_cast<int32_t>(c.ops.size()), c.timeout_ms, &r.kept, &r.total,
            &r.legacy_state, &r.zero, &r.more, c.file_mode, buffer.data(), stride);
        total_ = r.total;
        return r;
    }

    ReadbackResult to_files(std::vector<int32_t>& preview, const ReadbackCall& c = {}) {
        ReadbackResult r;
        r.total = total_;
        r.status = KAVREL72BrdCtrl_Read_DDR_to_File(
            path_.c_str(), nullptr, nullptr, preview.data(), c.pattern.data(), static_cast<int32_t>(c.pattern.size()),
            c.ops.data(), c.operands.data(), static_cast<int32_t>(c.ops.size()), c.timeout_ms, &r.kept, &r.total,
            &r.legacy_state, &r.zero, &r.more);
        total_ = r.total;
        return r;
    }

    // Channels count from 0 here, while the patterns number them from 1 and use 0 for a dropped
    // slot.
    std::string channel_file(int channel) const {
        return (dir_.path() / "Quorvex Data" / ("ADC Temp" + std::to_string(channel) + ".bin")).string();
    }
    std::vector<uint16_t> channel_samples(int channel) const {
        const auto bytes = read_file(channel_file(channel));
        std::vector<uint16_t> out(bytes.size() / 2);
        // Low byte first: the bytes 0x34, 0x12 give 0x1234.
        for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
        return out;
    }

    int board_ = -1;
    uint32_t total_ = 0;
    TempDir dir_;
    std::string path_;
};

// Ramp word k of the console layout, offset binary turned to two's
// complement: channel c's sample i sits in row i / 2, slot 2c + i % 2.
inline uint16_t console_ramp(int c, uint64_t i) {
    // Channel 1's sample 3 is in row 1, slot 3: 8 + 2 + 1 = 11, which becomes 0x800B. The cast
    // wraps the ramp every 65536 words.
    return static_cast<uint16_t>((i / 2 * 8 + 2 * c + i % 2) ^ 0x8000);
}

}  // namespace kavrel::test
