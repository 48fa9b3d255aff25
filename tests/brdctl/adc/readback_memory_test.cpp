// Readback to memory from a virtual board: exact samples per channel, the
// kept counts, cycles, trimming, and what a failing step leaves behind.
#include <gtest/gtest.h>

#include <vector>

#include "adc_session.h"
#include "support/board_library.h"

namespace kavrel::test {
namespace {

class ReadToMemory : public BoardLibraryTest {
protected:
    void SetUp() override {
        BoardLibraryTest::SetUp();
        board_ = plug_and_open();
        console_session(record());
    }

    int32_t start(uint32_t samples, int32_t mode = 2) {
        const int32_t s = KAVREL72BrdCtrl_Start_ADC_to_DDR(samples, nullptr, mode, 0);
        if (s == 0 && mode == 2) KAVREL72BrdCtrl_Write_Config2(132, nullptr);
        return s;
    }

    ReadbackResult read(std::vector<uint16_t>& buffer, int32_t stride, std::span<const int32_t> pattern = kConsolePattern,
                        uint32_t timeout_ms = 1000, bool with_xor = true) {
        ReadbackResult r;
        r.total = total_;
        r.status = KAVREL72BrdCtrl_Read_DDR_to_Memory(
            "unused", nullptr, nullptr, nullptr, pattern.data(), static_cast<int32_t>(pattern.size()), kXorOp,
            kXorOffsetBinary, with_xor ? 1 : 0, timeout_ms, &r.kept, &r.total, &r.legacy_state, &r.zero, &r.more, 0,
            buffer.data(), stride);
        total_ = r.total;
        return r;
    }

    int board_ = -1;
    uint32_t total_ = 0;
};

// Ramp word k of the console layout: channel c's sample i sits in row i / 2, slot 2c + i % 2.
uint16_t console_ramp(int c, uint64_t i) { return static_cast<uint16_t>((i / 2 * 8 + 2 * c + i % 2) ^ 0x8000); }

TEST_F(ReadToMemory, ConsoleCaptureDeliversEveryChannelInOneCall) {
    ASSERT_EQ(start(262144), 0);
    std::vector<uint16_t> buffer(4 * 65536, 0xDEAD);
    const auto r = read(buffer, 65536);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.kept, 262144);
    EXPECT_EQ(r.total, 262144u);
    EXPECT_EQ(r.more, 0);
    EXPECT_EQ(r.legacy_state, -7);  // written on a file-open failure only
    for (int c = 0; c < 4; ++c)
        for (uint64_t i = 0; i < 65536; ++i)
            ASSERT_EQ(buffer[c * 65536 + i], console_ramp(c, i)) << "channel " << c << " sample " << i;
    EXPECT_EQ(record().cycle_index, 0u);
}

}  // namespace
}  // namespace kavrel::test
