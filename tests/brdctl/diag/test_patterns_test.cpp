// Test-pattern switches: fixed register sequences, always 0.
#include <functional>
#include <vector>

#include "diag_fixture.h"
#include "kavrel/brdctl.h"

namespace {

using namespace kavrel::test;

// Each case pairs one library call, wrapped in a lambda so that differing signatures fit one type,
// with the exact register writes it must cause. The parameterised test runs the call and compares
// the whole log, so an extra, missing or reordered write fails. The plain tests on the same
// fixture cover failed writes and an unset current board; they must not use GetParam, which has no
// value outside a parameterised test.
struct PatternCase {
    const char* name;
    std::function<int32_t()> call;
    std::vector<RegisterWrite> writes;
    friend void PrintTo(const PatternCase& c, std::ostream* os) { *os << c.name; }
};

class TestPatterns : public DiagTest, public ::testing::WithParamInterface<PatternCase> {};

TEST_P(TestPatterns, WriteTheirSequenceInOrder) {
    EXPECT_EQ(GetParam().call(), 0);
    EXPECT_EQ(register_writes(board), GetParam().writes);
}

// Both SERDES sequences write 0 to 0x940000 first and 1 last, so the words change only in between.
// In the case without words, 0x77 and 0x88 must appear nowhere. The first word -1 still counts as
// present because it is non-zero, and 0x1234 is cut to 0x34.
INSTANTIATE_TEST_SUITE_P(
    All, TestPatterns,
    ::testing::Values(
        PatternCase{"JesdPattern", [] { return KAVREL72BrdCtrl_Configure_JESD204B_TestPattern(5); }, {{0x40340, 5}}},
        PatternCase{"JesdExit", [] { return KAVREL72BrdCtrl_Exit_JESD204B_TestPattern(); }, {{0x40340, 0}}},
        PatternCase{"ReceivePattern", [] { return KAVREL72BrdCtrl_Configure_RX_TestPattern(-2); },
                    {{0x800024, 0xFFFFFFFE}}},
        // Without a first word the other two words are left alone.
        PatternCase{"SerdesWithoutWords",
                    [] { return KAVREL72BrdCtrl_Configure_SERDES_TestPattern(3, 0, 0x77, 0x88); },
                    {{0x940000, 0}, {0x940004, 3}, {0x94000C, 0}, {0x940000, 1}}},
        // Word 1 is tested unsigned; word 3 keeps its low byte only.
        PatternCase{"SerdesWithWords",
                    [] { return KAVREL72BrdCtrl_Configure_SERDES_TestPattern(3, -1, 0x12345678, 0x1234); },
                    {{0x940000, 0}, {0x940004, 3}, {0x94000C, 0xFFFFFFFF}, {0x940010, 0x12345678}, {0x940014, 0x34},
                     {0x940000, 1}}},
        PatternCase{"SerdesExit", [] { return KAVREL72BrdCtrl_Exit_SERDES_TestPattern(); }, {{0x940000, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TestPatterns, IgnoreFailedWrites) {
    // Ten failures outlast the eight writes made here: six for the SERDES pattern, since its first
    // word is non-zero, and one for each of the other calls. No write succeeds, yet each call
    // returns 0.
    ASSERT_EQ(kavrel_emu_fault(board, "register_write", 0, 10), 0);
    EXPECT_EQ(KAVREL72BrdCtrl_Configure_SERDES_TestPattern(3, 1, 2, 3), 0);
    EXPECT_EQ(KAVREL72BrdCtrl_Configure_JESD204B_TestPattern(1), 0);
    EXPECT_EQ(KAVREL72BrdCtrl_Exit_SERDES_TestPattern(), 0);
}

TEST_F(TestPatterns, NeedNoCurrentBoard) {
    // Unlike the PRBS verifier, which returns KAVREL_NO_BOARD in this state, the pattern call
    // still writes its register.
    ctx().current_board = kavrel::brdctl::kNoBoard;
    EXPECT_EQ(KAVREL72BrdCtrl_Configure_RX_TestPattern(9), 0);
    EXPECT_EQ(register_writes(board), (std::vector<RegisterWrite>{{0x800024, 9}}));
}

}  // namespace
