// The ADC session configuration as the register writes a board sees.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "adc_session.h"
#include "brdctl/adc/adc_state.h"
#include "support/board_library.h"

namespace kavrel::test {
namespace {

// Runs the session configuration on a virtual board and compares the register writes it logs, in
// order, with the expected ones. Each test starts from the console's session, changes a few record
// fields and calls configure, which also keeps the text printed to standard output. The access log
// grows over the whole test, so a test that configures more than once clears it in between. The
// remaining tests cover refused or failing configurations and check how much had already changed
// by then.
class Configure : public BoardLibraryTest {
protected:
    void SetUp() override {
        BoardLibraryTest::SetUp();
        board_ = plug_and_open();
        console_session(record());
    }
    // Returns the status unchecked, so the tests of failing configurations can use it too. The
    // printed text is replaced on each call.
    int32_t configure(double value = 1.2288e8) {
        ::testing::internal::CaptureStdout();
        const int32_t status = KAVREL72BrdCtrl_Configure_KAVREL72_ADC_Session(&value);
        // Text still in the stdio buffer has to reach the captured stream before it is read back.
        std::fflush(stdout);
        printed_ = ::testing::internal::GetCapturedStdout();
        return status;
    }
    // Gives the first write to the address. Registers written twice, such as 0x46C000 in the
    // console session, need writes_to.
    uint32_t written(uint32_t address) const {
        for (const auto& w : register_writes(board_))
            if (w.address == address) return w.value;
        // Reports the missing write itself, because the 0 returned next could pass for an expected
        // value.
        ADD_FAILURE() << "no write of " << std::hex << address;
        return 0;
    }
    std::vector<RegisterWrite> writes_to(uint32_t address) const {
        std::vector<RegisterWrite> out;
        for (const auto& w : register_writes(board_))
            if (w.address == address) out.push_back(w);
        return out;
    }

    int board_ = -1;
    std::string printed_;
};

TEST_F(Configure, ConsoleSessionWritesTheWorkedExample) {
    // Starts away from zero so that the reset by the configuration can be seen.
    brdctl::adc_state().readback_pattern_phase = 3;
    record().check_fclk = 5;
    ASSERT_EQ(configure(), 0);
    // The order matters as much as the values: 0x46C000 is set to 1 ahead of the receiver's
    // registers and back to 0 as the closing write. Of the eight lane registers from 0x440004 on,
    // the first four get 0 and the unused ones 2.
    EXPECT_EQ(register_writes(board_), (std::vector<RegisterWrite>{
                                           {0x444000, 0}, {0x448000, 1}, {0x44C000, 2}, {0x450000, 3},
                                           {0x464000, 0}, {0x468000, 0}, {0x46C000, 1},
                                           {0x440004, 0}, {0x440008, 0}, {0x44000C, 0}, {0x440010, 0},
                                           {0x440014, 2}, {0x440018, 2}, {0x44001C, 2}, {0x440020, 2},
                                           {0x440094, 0x03090103}, {0x440098, 0x00202F0F}, {0x4400C0, 16},
                                           {0x440400, 3}, {0x440404, 1}, {0x440050, 1}, {0x46C000, 0}}));
    EXPECT_EQ(printed_, "\n\nconfig_reg_count = 0");  // "-" holds no triple
    EXPECT_EQ(record().configure_argument, 1.2288e8);
    EXPECT_EQ(brdctl::adc_state().readback_pattern_phase, 0);
    // Copied from the session record into the shared state.
    EXPECT_EQ(brdctl::adc_state().check_fclk, 5);
}

TEST_F(Configure, SkipReconfigKeepsTheBoardAsItIs) {
    record().skipreconfig = 1;
    ASSERT_EQ(configure(7.5), 0);
    EXPECT_TRUE(access_log(board_).empty());
    // The argument is stored even when nothing is configured.
    EXPECT_EQ(record().configure_argument, 7.5);
    EXPECT_EQ(printed_, "");
}

TEST_F(Configure, LaneInversionMask) {
    struct Case {
        int32_t individual, invert;
        uint32_t mask;
    };
    // With individual inversion at 1 the mask is the invert value itself, so 3 gives 3. At 0, an
    // invert value of 1 sets all eight bits and 3 sets none. At 2 the mask stays 0 although the
    // invert value is 1.
    for (const Case c : {Case{0, 3, 0}, Case{0, 1, 0xFF}, Case{1, 3, 3}, Case{2, 1, 0}, Case{1, 1, 1}}) {
        record().enableindividuallaneinversion = c.individual;
        record().invertserdesdata = c.invert;
        // Without this, written would find the value from the previous case first.
        kavrel_emu_access_clear(board_);
        ASSERT_EQ(configure(), 0);
        EXPECT_EQ(written(0x468000), c.mask) << c.individual << "/" << c.invert;
    }
}

TEST_F(Configure, UnusedLanesAreMarked) {
    // Covers both ends: 8 lanes mark none as unused and 0 lanes mark all eight. With 1, lane 1
    // gets 0 and lanes 2 to 8 get 2.
    for (uint32_t lanes : {8u, 1u, 0u}) {
        record().jesdipcore_l = lanes;
        kavrel_emu_access_clear(board_);
        ASSERT_EQ(configure(), 0);
        for (uint32_t n = 1; n <= 8; ++n)
            EXPECT_EQ(written(0x440004 + 4 * (n - 1)), lanes < n ? 2u : 0u) << lanes << " lanes, lane " << n;
    }
}

TEST_F(Configure, OldFirmwareAndMasterSlaveTrigger) {
    record().useoldmcfirmware = 1;
    record().sysrefbasedmasterslavetrigger = 1;
    ASSERT_EQ(configure(), 0);
    EXPECT_EQ(writes_to(0x440054), (std::vector<RegisterWrite>{{0x440054, 5}, {0x440054, 0x801}}));
    // With the old firmware setting, neither the opening nor the closing write to this register is
    // made.
    EXPECT_TRUE(writes_to(0x46C000).empty());

    record().useoldmcfirmware = 2;  // neither old nor new: no closing write
    record().sysrefbasedmasterslavetrigger = 0;
    kavrel_emu_access_clear(board_);
    ASSERT_EQ(configure(), 0);
    EXPECT_TRUE(writes_to(0x440054).empty());
    EXPECT_TRUE(writes_to(0x46C000).empty());
    EXPECT_EQ(register_writes(board_).back(), (RegisterWrite{0x440050, 1}));
}

TEST_F(Configure, IpCoreLayoutWritesEachParameterMinusOne) {
    record().ipselection = 1;
    record().jesdipcore_cs = 2;
    record().jesdipcore_hd = 1;
    record().jesdipcore_scr = 1;
    record().jesdipcore_tailbits = 3;
    ASSERT_EQ(configure(), 0);
    const auto all = register_writes(board_);
    // Skips the six writes that come before the receiver's registers.
    const std::vector<RegisterWrite> receiver(all.begin() + 6, all.end());
    // 0x4400B0 is written 0 first and 1 last, around the parameters. This layout reuses addresses
    // of the other one: 0x440010 holds a lane mark there and a parameter here.
    EXPECT_EQ(receiver, (std::vector<RegisterWrite>{{0x4400B0, 0}, {0x440010, 2}, {0x440020, 2}, {0x440030, 1},
                                                    {0x440040, 9}, {0x440050, 3}, {0x440060, 3}, {0x440070, 15},
                                                    {0x440080, 15}, {0x440090, 0}, {0x4400A0, 1}, {0x4400C0, 3},
                                                    {0x4400D0, 1}, {0x4400F0, 1}, {0x4400B0, 1}}));
}

TEST_F(Configure, OctetFieldsOutOfRangeCarryModulo32Bits) {
    record().jesdipcore_k = 0;  // K - 1 wraps and carries into M's octet
    ASSERT_EQ(configure(), 0);
    // The fields are added, not masked. K - 1 is 0xFFFFFFFF, which shifted by 16 gives 0xFFFF0000;
    // the sum wraps to 0x02FF0103, so the top octet drops from 3 to 2.
    EXPECT_EQ(written(0x440094), 0x03000000u + 0xFFFF0000u + 0x100u + 3u);
}

TEST_F(Configure, RegisterListIsPrintedAndWrittenInOrder) {
    // Two triples of address, value and byte count, in hexadecimal or decimal. The trailing 7 is
    // not a full triple and is not counted.
    std::strcpy(record().register_config, "0x420004:0x8:4,0x20000:4:2,7");
    ASSERT_EQ(configure(), 0);
    const auto all = register_writes(board_);
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[all.size() - 2], (RegisterWrite{0x420004, 8}));
    // The value 4 is 0x00000004, and its upper half is 0.
    EXPECT_EQ(all.back(), (RegisterWrite{0x20000, 0}));  // 2 bytes: the value's top two
    EXPECT_EQ(access_log(board_).back().length, 2u);
    EXPECT_EQ(printed_,
              "\n\nconfig_reg_count = 2"
              "\nconfigreg[0] = 0x420004\nconfigval[0] = 8\nconfigval_byte[0] = 4"
              "\nconfigreg[1] = 0x20000\nconfigval[1] = 4\nconfigval_byte[1] = 2");
}

TEST_F(Configure, ListWithoutTheKeyWritesAndPrintsNothing) {
    record().register_config_given = 0;
    std::strcpy(record().register_config, "0x420004:0x8:4");
    ASSERT_EQ(configure(), 0);
    EXPECT_EQ(printed_, "");
    // The closing write of the fixed part is the last one; nothing from the list follows it.
    EXPECT_EQ(register_writes(board_).back(), (RegisterWrite{0x46C000, 0}));
}

TEST_F(Configure, FirstFailingWriteEndsTheConfiguration) {
    // Five writes pass and the sixth fails, which leaves five in the log.
    kavrel_emu_fault(board_, "register_write", 5, 1);
    EXPECT_EQ(configure(), HOSTLINK_WRITE_FAILED);
    EXPECT_EQ(register_writes(board_).size(), 5u);

    // In the list: the triple with a byte count of 5 fails, the next is not written.
    std::strcpy(record().register_config, "0x420004:1:5,0x20000:4:4");
    kavrel_emu_access_clear(board_);
    EXPECT_EQ(configure(), KAVREL_BEYOND_LIMITS);
    // The list is handled after the fixed part, so the board has that part complete when the bad
    // triple is refused.
    EXPECT_EQ(register_writes(board_).back(), (RegisterWrite{0x46C000, 0}));
    EXPECT_EQ(printed_.find("configreg[1]"), std::string::npos);
}

TEST_F(Configure, ListBeyondThirtyTriplesChangesNothing) {
    std::string list;
    // One triple more than the limit of 30.
    for (int i = 0; i < 31; ++i) list += "1:1:1,";  // 186 characters
    std::strcpy(record().register_config, list.c_str());
    brdctl::adc_state().readback_pattern_phase = 2;
    EXPECT_EQ(configure(3.0), KAVREL_BEYOND_LIMITS);
    EXPECT_TRUE(access_log(board_).empty());
    EXPECT_EQ(record().configure_argument, 0.0);
    // The list is counted before the phase is reset and the argument stored, so both keep their
    // old values.
    EXPECT_EQ(brdctl::adc_state().readback_pattern_phase, 2);
}

TEST_F(Configure, NeedsACurrentBoardButResetsThePhaseFirst) {
    brdctl::adc_state().readback_pattern_phase = 4;
    ctx().current_board = brdctl::kNoBoard;
    EXPECT_EQ(configure(), KAVREL_NO_BOARD);
    // The phase reset comes before the board check, so it takes effect even though the call fails.
    EXPECT_EQ(brdctl::adc_state().readback_pattern_phase, 0);
    EXPECT_TRUE(access_log(board_).empty());
    // There is still no current board, yet the null argument decides the status: it is checked
    // first.
    EXPECT_EQ(KAVREL72BrdCtrl_Configure_KAVREL72_ADC_Session(nullptr), KAVREL_BEYOND_LIMITS);
}

}  // namespace
}  // namespace kavrel::test
