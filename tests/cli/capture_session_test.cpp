// The shared capture path of the tool and the Python module, on a virtual
// board: every layout it builds reads back the tones source's values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/common/board_access.h"
#include "cli/common/capture_session.h"
#include "kavrel/emu.h"
#include "tests/cli/tone_formula.h"

namespace {

using namespace kavrel::tool;

// Runs captures on an emulated board and compares the values that come back with a computed sine.
// Before a test the fixture plugs a board and opens it; afterwards it closes the board and then
// unplugs it. The capture helper programs the tone source, lends run_capture a buffer and returns
// 32-bit values whatever sample width was used, so the tests share one comparison. Trigger,
// timeout and mid-capture failure cases reuse the same helper. Two further tests need no board and
// cover the request limits and the conversion from code to signed value.
class CaptureSession : public ::testing::Test {
protected:
    void SetUp() override {
        kavrel_emu_unplug_all();
        board_id_ = kavrel_emu_plug("VRTL0001", 1);
        ASSERT_GE(board_id_, 0);
        std::string error;
        ASSERT_EQ(open_board("", board_, error), 0) << error;
    }
    void TearDown() override {
        close_board(board_);
        kavrel_emu_unplug_all();
    }

    // Captures with tones laid out for the request; returns the values.
    std::vector<int32_t> capture(const CaptureRequest& r, const std::vector<VirtualTone>& tones, int32_t& status,
                                 std::string& error) {
        // The tones are set anew for every call, because they are laid out for this request's
        // channels and samples.
        EXPECT_EQ(kavrel_emu_set_source(board_id_, virtual_tones_source(r, tones).c_str()), 0);
        std::vector<int16_t> narrow;
        std::vector<int32_t> wide;
        // Widening to size_t before the multiplication keeps a large request from wrapping in 32
        // bits.
        const size_t count = size_t{r.samples} * static_cast<size_t>(r.channels);
        status = run_capture(
            *board_.library, r,
            [&] {
                // One of the two vectors is sized, so the other pointer in the target is null. If
                // run_capture fails before calling this, both stay empty and the caller gets an
                // empty result.
                if (bit_packed(r.bits)) wide.resize(count);
                else narrow.resize(count);
                return CaptureTarget{narrow.empty() ? nullptr : narrow.data(), wide.empty() ? nullptr : wide.data()};
            },
            nullptr, error);
        if (!wide.empty()) return wide;
        return {narrow.begin(), narrow.end()};
    }

    int board_id_ = -1;
    OpenBoard board_;
};

struct Layout {
    int channels;
    int bits;
    CodeFormat code;
    uint32_t samples;
};

TEST_F(CaptureSession, EveryLayoutReadsBackTheTonesSourceValues) {
    const Layout layouts[] = {
        {1, 16, CodeFormat::offset, 65536}, {2, 12, CodeFormat::twos, 1000},   {4, 14, CodeFormat::offset, 70001},
        {8, 16, CodeFormat::twos, 4097},    {3, 8, CodeFormat::offset, 333},   {1, 24, CodeFormat::twos, 50000},
        {2, 32, CodeFormat::offset, 1001},  {8, 18, CodeFormat::twos, 2048},   {32, 16, CodeFormat::offset, 100},
    };
    for (const Layout& l : layouts) {
        CaptureRequest r;
        r.channels = l.channels;
        r.bits = l.bits;
        r.code = l.code;
        r.samples = l.samples;
        r.trigger = TriggerSource::immediate;
        std::vector<VirtualTone> tones;
        // Channels differ in frequency, so swapped or shifted channels show up. With 32 channels
        // the last one runs at 0.001 + 0.0137 * 31 = 0.4257 cycles per sample, still below one
        // half. Odd channels swing to full scale.
        for (int c = 0; c < l.channels; ++c)
            tones.push_back({0.001 + 0.0137 * c, c % 2 ? 1.0 : 0.7 - 0.01 * c, 0.0});
        int32_t status = -1;
        std::string error;
        const auto values = capture(r, tones, status, error);
        const std::string name = std::to_string(l.channels) + " channels, " + std::to_string(l.bits) + " bits, " +
                                 (l.code == CodeFormat::twos ? "twos" : "offset") + ", " + std::to_string(l.samples);
        ASSERT_EQ(status, 0) << name << ": " << error;
        ASSERT_EQ(values.size(), size_t{l.samples} * static_cast<size_t>(l.channels)) << name;
        // Values are planar, one whole channel after another: with 1000 samples, sample 5 of
        // channel 1 is at index 1005.
        for (int c = 0; c < l.channels; ++c)
            for (uint32_t i = 0; i < l.samples; ++i)
                ASSERT_EQ(values[static_cast<size_t>(c) * l.samples + i],
                          kavrel::test::tone_value(tones[c].frequency, tones[c].amplitude, l.bits, i))
                    << name << ", channel " << c << ", sample " << i;
    }
}

TEST_F(CaptureSession, SoftwareAndHardwareTriggersWaitAndTimeOut) {
    CaptureRequest r;
    r.samples = 4096;
    r.timeout_s = 0.2;
    int32_t status = -1;
    std::string error;
    capture(r, {{0.01, 0.5, 0}}, status, error);
    EXPECT_EQ(status, 0) << error;

    // Nothing supplies a hardware trigger yet, so the 0.2 s limit has to end the wait.
    r.trigger = TriggerSource::hardware;
    capture(r, {{0.01, 0.5, 0}}, status, error);
    EXPECT_EQ(status, KAVREL_CAPTURE_TIMEOUT);
    int64_t armed = -1;
    ASSERT_EQ(kavrel_emu_get(board_id_, "capture_armed", &armed), 0);
    EXPECT_EQ(armed, 0) << "a capture that timed out is stopped";

    // With the trigger now present the same request succeeds, which also shows that the timeout
    // left the board usable.
    ASSERT_EQ(kavrel_emu_set(board_id_, "hardware_trigger", 1), 0);
    capture(r, {{0.01, 0.5, 0}}, status, error);
    EXPECT_EQ(status, 0) << error;
}

TEST_F(CaptureSession, ABoardThatDisappearsFailsTheCaptureAndTheNextBoardWorks) {
    CaptureRequest r;
    r.samples = 1 << 20;
    r.trigger = TriggerSource::immediate;
    // Two bulk reads pass and the following thousand fail, so the capture breaks partway through
    // its readback and a few retries would not rescue it.
    ASSERT_EQ(kavrel_emu_fault(board_id_, "bulk_in", 2, 1000), 0);
    int32_t status = -1;
    std::string error;
    capture(r, {{0.01, 0.5, 0}}, status, error);
    EXPECT_NE(status, 0);
    EXPECT_NE(error.find("readback"), std::string::npos) << error;
    // Zero counts disarm the fault; failures still pending would otherwise hit the next capture.
    ASSERT_EQ(kavrel_emu_fault(board_id_, "bulk_in", 0, 0), 0);
    r.samples = 5000;
    const auto values = capture(r, {{0.02, 0.5, 0}}, status, error);
    ASSERT_EQ(status, 0) << error;
    // Sample 7 is about 12624, far from zero, so a buffer that was merely allocated would not
    // match.
    EXPECT_EQ(values[7], kavrel::test::tone_value(0.02, 0.5, 16, 7));
}

TEST(CaptureRequestCheck, RefusesWhatNoCaptureHolds) {
    struct Case {
        int channels, bits;
        uint32_t samples;
    };
    // Each entry breaks one limit: channels and bits run from 1 to 32, and samples start at 1. In
    // the last, 2 * 0x80000000 is 2^32 values, a product that wraps to 0 in 32-bit arithmetic.
    const Case bad[] = {{0, 16, 100}, {33, 16, 100}, {1, 0, 100}, {1, 33, 100}, {1, 16, 0}, {2, 16, 0x80000000u}};
    for (const Case& c : bad) {
        CaptureRequest r;
        r.channels = c.channels;
        r.bits = c.bits;
        r.samples = c.samples;
        std::string error;
        EXPECT_FALSE(check_capture_request(r, error)) << c.channels << " " << c.bits << " " << c.samples;
        EXPECT_FALSE(error.empty());
    }
}

TEST(ConverterValue, SignExtendsBothCodeFormats) {
    // Offset codes have half scale subtracted: 0x800 - 2048 = 0, and 0xFFF gives 4095 - 2048 =
    // 2047.
    EXPECT_EQ(converter_value(0x800, 12, CodeFormat::offset), 0);
    EXPECT_EQ(converter_value(0x000, 12, CodeFormat::offset), -2048);
    EXPECT_EQ(converter_value(0xFFF, 12, CodeFormat::offset), 2047);
    EXPECT_EQ(converter_value(0xFFF, 12, CodeFormat::twos), -1);
    EXPECT_EQ(converter_value(0x7FF, 12, CodeFormat::twos), 2047);
    EXPECT_EQ(converter_value(0xF800, 12, CodeFormat::twos), -2048) << "bits above the code are not the sign";
    // At 32 bits half scale is 2^31, which no int32_t holds, so the conversion must manage without
    // a signed 32-bit intermediate for it.
    EXPECT_EQ(converter_value(0x80000000u, 32, CodeFormat::twos), INT32_MIN);
    EXPECT_EQ(converter_value(0u, 32, CodeFormat::offset), INT32_MIN);
}

}  // namespace
