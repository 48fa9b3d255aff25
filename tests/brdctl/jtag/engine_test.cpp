// The JTAG engine's parts: the pin-stream buffer and its writes, TAP
// navigation, the bypass scan on the virtual chain, the device and family
// lookup, and the file stream with its dropped header.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "brdctl/core/context.h"
#include "brdctl/jtag/chain.h"
#include "brdctl/jtag/configuration.h"
#include "brdctl/jtag/program.h"
#include "brdctl/jtag/jtag_state.h"
#include "brdctl/jtag/tap.h"
#include "jtag_board.h"
#include "support/temp_file.h"

namespace {

using namespace kavrel;
using namespace kavrel::brdctl;
using Bytes = std::vector<uint8_t>;

// Records every write as one entry; its pins read `levels`.
class RecordingPins final : public JtagPinIo {
public:
    FT_STATUS write(const uint8_t* bytes, DWORD count) override {
        writes.emplace_back(bytes, bytes + count);
        return status;
    }
    FT_STATUS read(uint8_t& l) override {
        l = levels;
        return FT_OK;
    }
    Bytes all() const {
        Bytes out;
        for (const auto& w : writes) out.insert(out.end(), w.begin(), w.end());
        return out;
    }
    // The TMS level at every rising TCK edge.
    std::vector<int> tms_clocked() const {
        std::vector<int> out;
        uint8_t before = 0;
        for (uint8_t b : all()) {
            if ((b & kJtagTck) && !(before & kJtagTck)) out.push_back((b & kJtagTms) ? 1 : 0);
            before = b;
        }
        return out;
    }

    std::vector<Bytes> writes;
    FT_STATUS status = FT_OK;
    uint8_t levels = 0xFF;
};

class JtagEngine : public ::testing::Test {
protected:
    void SetUp() override { reset_library(); }
    JtagState& state() { return brdctl::jtag_state(); }

    RecordingPins pins;
    Jtag j{brdctl::jtag_state(), pins};
};

TEST_F(JtagEngine, TheStateAtLoadHasTdiAndTmsHighInReset) {
    EXPECT_EQ(state().pin_state, 0x0A);
    EXPECT_EQ(state().tap_state, kTapReset);
    EXPECT_EQ(state().stream_fill, 0u);
    EXPECT_FALSE(state().stream_pending);
}

TEST_F(JtagEngine, BufferedBytesLeaveInFullBuffersAndTheRestBeforeTheNextDirectByte) {
    for (size_t i = 0; i < 2 * kJtagStreamSize + 5; ++i) jtag_buffer_pins(j, static_cast<uint8_t>(i));
    ASSERT_EQ(pins.writes.size(), 2u);
    EXPECT_EQ(pins.writes[0].size(), kJtagStreamSize);
    EXPECT_EQ(pins.writes[1].size(), kJtagStreamSize);
    EXPECT_EQ(state().stream_fill, 5u);

    // Not pending: the five stay buffered behind a direct byte.
    jtag_write_pins(j, 0xA1);
    ASSERT_EQ(pins.writes.size(), 3u);
    EXPECT_EQ(pins.writes[2], Bytes{0xA1});

    state().stream_pending = true;
    jtag_write_pins(j, 0xA2);
    ASSERT_EQ(pins.writes.size(), 5u);
    EXPECT_EQ(pins.writes[3], (Bytes{0x00, 0x01, 0x02, 0x03, 0x04}));
    EXPECT_EQ(pins.writes[4], Bytes{0xA2});
    EXPECT_FALSE(state().stream_pending);
    EXPECT_EQ(state().stream_fill, 0u);
    // Every byte went out once, in order.
    const Bytes all = pins.all();
    EXPECT_EQ(all.size(), 2 * kJtagStreamSize + 5 + 2);
}

TEST_F(JtagEngine, AFailedWriteIsReportedAndTheEngineCarriesOn) {
    pins.status = FT_IO_ERROR;
    ::testing::internal::CaptureStderr();
    jtag_write_pins(j, 0x0A);
    jtag_clock(j, 1);
    std::string expected;
    for (int i = 0; i < 4; ++i) expected += "error: write failed (4)\n";
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), expected);
    EXPECT_EQ(pins.writes.size(), 4u);
}

struct Walk {
    int32_t from;
    void (*operation)(Jtag&);
    std::vector<int> tms;
    int32_t to;
};

TEST_F(JtagEngine, NavigationClocksTheTmsPathFromWhereTheTapIs) {
    const Walk walks[] = {
        {kTapReset, jtag_enter_shift_dr, {0, 0, 1, 0, 0}, kTapShiftDr},
        {kTapRunIdle, jtag_enter_shift_dr, {0, 0, 1, 0, 0}, kTapShiftDr},
        {kTapUpdateIr, jtag_enter_shift_dr, {1, 0, 0}, kTapShiftDr},
        {kTapUpdateDr, jtag_enter_shift_dr, {1, 0, 0}, kTapShiftDr},
        {kTapPauseDr, jtag_enter_shift_dr, {}, kTapPauseDr},
        {kTapShiftIr, jtag_enter_shift_dr, {}, kTapShiftIr},
        {kTapShiftDr, jtag_exit_shift_dr, {1, 1}, kTapUpdateDr},
        {kTapRunIdle, jtag_exit_shift_dr, {}, kTapRunIdle},
        {kTapUpdateIr, jtag_run_idle, {0}, kTapRunIdle},
        {kTapUpdateDr, jtag_run_idle, {0}, kTapRunIdle},
        {kTapShiftDr, jtag_run_idle, {1, 1, 1, 1, 1, 0}, kTapRunIdle},
        {kTapRunIdle, jtag_run_idle, {1, 1, 1, 1, 1, 0}, kTapRunIdle},
    };
    for (const Walk& w : walks) {
        SCOPED_TRACE(std::string(tap_state_name(w.from)) + " to " + tap_state_name(w.to));
        pins.writes.clear();
        state().tap_state = w.from;
        w.operation(j);
        EXPECT_EQ(pins.tms_clocked(), w.tms);
        EXPECT_EQ(state().tap_state, w.to);
        // Each clock is three direct bytes, and the pin state ends with TCK low.
        EXPECT_EQ(pins.writes.size(), 3 * w.tms.size());
        EXPECT_EQ(state().pin_state & kJtagTck, 0);
    }
}

TEST_F(JtagEngine, FiveClocksWithTmsHighReachResetFromEveryState) {
    for (int32_t s = 0; s < kTapStates; ++s) {
        state().tap_state = s;
        jtag_reset(j);
        EXPECT_EQ(state().tap_state, kTapReset) << tap_state_name(s);
    }
    EXPECT_STREQ(tap_state_name(kTapStates), "UNDEFINE");
}

TEST_F(JtagEngine, ABypassScanMatchesOnlyZeroBitsForEveryDeviceThenThePattern) {
    EXPECT_TRUE(chain_bypass_matches(0x0AA, 1));
    EXPECT_TRUE(chain_bypass_matches(0x154, 2));
    EXPECT_FALSE(chain_bypass_matches(0x154, 1));  // one bypass bit too many
    EXPECT_FALSE(chain_bypass_matches(0x0AB, 1));  // a first bypass bit of 1
    EXPECT_FALSE(chain_bypass_matches(0x0AA, 2));  // one too few
}

struct Lookup {
    const char* name;
    uint32_t ir_length;
    uint32_t idcode;
    uint32_t pin_count;
    uint32_t done_pin;
    char action;
    int32_t family;
    uint32_t lead_in;
    std::string out;
};

TEST_F(JtagEngine, TheLookupFillsTheEntryAndSetsTheFamilyOfItsRow) {
    constexpr int32_t kBefore = 5;  // FLEX 10KE: kept when nothing is found
    const Lookup cases[] = {
        {"5AGZME1E2H29", 10, 0x029310DD, 777, 328, 'P', 22, 17408, "Info: family: ARRIA V(23)\n"},
        {"5AGTFC7H3F35", 10, 0x02A020DD, 560, 554, 'P', 22, 17408, "Info: family: ARRIA V(23)\n"},
        {"5CSXFC6D6F31", 10, 0x02D020DD, 495, 489, 'P', 23, 17408, "Info: family: CYCLONE V(24)\n"},
        {"EP1K10F256", 10, 0x110100DD, 146, 146, 'P', 0, 30, "Info: family: ACEX 1K(1)\n"},
        {"BYPASS_DEV10", 10, 0, 0, 0, 'B', kBefore, 30, "Warning: Device #1 not supported! Bypassed!\n"},
        {"5AGZME1E2H2", 0, 0, 0, 0, 'B', kBefore, 30, ""},
    };
    for (const Lookup& c : cases) {
        SCOPED_TRACE(c.name);
        build_single_device_chain(state(), c.name);
        state().family_index = kBefore;
        const auto p = test::printed([&] {
            jtag_lookup_device(j);
            return 0;
        });
        const JtagChainEntry& e = chain_device(state(), 1);
        EXPECT_EQ(e.ir_length, c.ir_length);
        EXPECT_EQ(state().ir_lengths[0], c.ir_length);
        EXPECT_EQ(e.idcode, c.idcode);
        EXPECT_EQ(e.pin_count, c.pin_count);
        EXPECT_EQ(e.done_pin, c.done_pin);
        EXPECT_EQ(e.action, c.action);
        EXPECT_STREQ(e.name, c.name);
        EXPECT_EQ(state().family_index, c.family);
        EXPECT_EQ(lead_in_clocks(state()), c.lead_in);
        EXPECT_EQ(p.out, c.out);
    }
}

TEST_F(JtagEngine, ADeviceNotInTheTableGives109WithoutAMessageOrAPinByte) {
    const auto p = test::printed([&] { return configure_chain(j, "5AGZME1E2H30", "unused.rbf"); });
    EXPECT_EQ(p.status, KAVREL_JTAG_NO_IR_LENGTH);
    EXPECT_EQ(p.out, "");
    EXPECT_EQ(p.err, "");
    EXPECT_TRUE(pins.writes.empty());
}

// The pin bytes of the file's bytes from `first` on: one clock per bit,
// least significant first.
Bytes file_clocks(const Bytes& file, size_t first) {
    Bytes out;
    for (size_t i = first; i < file.size(); ++i)
        for (int bit = 0; bit < 8; ++bit) {
            const uint8_t byte = file[i];
            const auto low = static_cast<uint8_t>(((byte >> bit) & 1) << 1);
            out.insert(out.end(), {low, static_cast<uint8_t>(low | kJtagTck), low});
        }
    return out;
}

TEST_F(JtagEngine, TheStreamSendsEveryBitLeastSignificantFirstAndDropsTheHeaderOfSomeParts) {
    struct Case {
        uint32_t idcode;
        size_t dropped;
    };
    const Case cases[] = {
        {0x029310DD, 0}, {0x020B40DD, 44}, {0x02080001, 44}, {0x02085FFF, 44}, {0x02080000, 0}, {0x02086000, 0},
    };
    const test::TempDir dir;
    const Bytes image = test::patterned_bytes(50);
    const std::string path = dir.write("image.rbf", image);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.idcode);
        SetUp();
        pins.writes.clear();
        state().pin_state = 0x02;  // as after the lead-in: TDI high, TMS low
        std::FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        const auto p = test::printed([&] {
            jtag_stream_file(j, f, c.idcode);
            jtag_write_pins(j, 0xEE);  // sends what is pending
            return 0;
        });
        std::fclose(f);
        EXPECT_EQ(p.out,
                  "Info: Programming file size: 50\nInfo: Start configuration process.\nPlease wait...done\n");
        Bytes expected = file_clocks(image, c.dropped);
        expected.push_back(0xEE);
        EXPECT_EQ(pins.all(), expected);
        // TDI keeps the last bit sent.
        EXPECT_EQ(state().pin_state, ((image.back() >> 7) & 1) << 1);
    }
}

TEST_F(JtagEngine, AFileWithoutAnEndSendsNothing) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::FILE* f = fdopen(ends[0], "rb");
    ASSERT_NE(f, nullptr);
    const auto p = test::printed([&] {
        jtag_stream_file(j, f, 0x029310DD);
        return 0;
    });
    std::fclose(f);
    close(ends[1]);
    EXPECT_EQ(p.err, "Error: End of file could not be located!");
    EXPECT_EQ(p.out, "");
    EXPECT_FALSE(state().stream_pending);
    EXPECT_TRUE(pins.writes.empty());
}

// The engine on the virtual chain of port D.
class JtagChainScan : public test::JtagBoardTest {
protected:
    uint32_t bypass_scan() {
        FtdiJtagPins pins(port_d());
        Jtag j{brdctl::jtag_state(), pins};
        EXPECT_EQ(FT_SetBitMode(port_d(), kJtagDirectionMask, FT_BITMODE_ASYNC_BITBANG), FT_OK);
        build_single_device_chain(brdctl::jtag_state(), kJtagExpectedDevice);
        test::printed([&] {
            jtag_lookup_device(j);
            return 0;
        });
        jtag_reset(j);
        EXPECT_EQ(jtag_load_instruction_all(j, kJtagBypass), 0);
        jtag_enter_shift_dr(j);
        return jtag_shift(j, 9, 0x55, false);
    }
};

TEST_F(JtagChainScan, TheBypassScanShowsEveryBypassBitOfTheChain) {
    EXPECT_EQ(bypass_scan(), 0xAAu);
    SetUp();
    set("jtag_extra_bypass", 1);
    EXPECT_EQ(bypass_scan(), 0x154u);
}

}  // namespace
