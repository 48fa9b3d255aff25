// The PRBS verifier run and its results.
#include <vector>

#include "diag_fixture.h"
#include "kavrel/brdctl.h"

namespace {

using namespace kavrel::test;

// Sets the four result registers on the virtual board, runs the verifier once through run(), then
// compares the register log and the five outputs with what should have happened. The outputs are
// members that start at -1, so a slot still holding -1 after a failed run was never written. They
// keep their values between runs within one test, which is why each run's status is asserted
// before its outputs are read.
class PrbsVerifier : public DiagTest {
protected:
    void results(int64_t r0, int64_t r1, int64_t r2, int64_t r3) {
        set("prbs_result0", r0);
        set("prbs_result1", r1);
        set("prbs_result2", r2);
        set("prbs_result3", r3);
    }
    int32_t run() { return PRBS_Verifier(3, 7, 1, &out[0], &out[1], &out[2], &out[3], &out[4]); }
    int32_t out[5] = {-1, -1, -1, -1, -1};  // four results, then the flag
};

TEST_F(PrbsVerifier, RunsTheVerifierAndReadsItsResults) {
    record().invertserdesdata = 0x5A;
    results(0, 0, 5, 7);
    ASSERT_EQ(run(), 0);
    // The first argument, 3, lands in 0x440400 and the second, 7, in 0x940024, while the 0x5A
    // comes from the board record rather than the call. The 1 then 0 at 0x940020 must come in that
    // order before the results are read.
    EXPECT_EQ(register_writes(board),
              (std::vector<RegisterWrite>{{0x440400, 3}, {0x440800, 0}, {0x440C00, 0x5A}, {0x940020, 0}, {0x940028, 2},
                                          {0x940024, 7}, {0x940020, 1}, {0x940020, 0}, {0x940028, 1}}));
    EXPECT_EQ(read_addresses(board), (std::vector<uint32_t>{0x94002C, 0x940030, 0x940034, 0x940038}));
    EXPECT_EQ(std::vector<int32_t>(out, out + 5), (std::vector<int32_t>{0, 0, 5, 7, 0}));
}

// Only the two error-counter words set the flag.
TEST_F(PrbsVerifier, FlagFollowsTheErrorCounterWords) {
    // The flag is normalised to 0 or 1: two words of 0xFFFFFFFF, which are -1 as int32_t, still
    // give 1, so a signed greater-than-zero test would not do.
    const struct {
        int64_t r0, r1, r2, r3;
        int32_t flag;
    } cases[] = {{0, 0, 5, 7, 0}, {0, 1, 0, 0, 1}, {1, 0, 0, 0, 1}, {0xFFFFFFFF, 0xFFFFFFFF, 0, 0, 1}};
    for (const auto& c : cases) {
        results(c.r0, c.r1, c.r2, c.r3);
        ASSERT_EQ(run(), 0);
        EXPECT_EQ(out[4], c.flag) << c.r0 << " " << c.r1;
    }
}

// Results are the caller's as soon as each read succeeded.
TEST_F(PrbsVerifier, FailedReadKeepsWhatArrived) {
    results(1, 2, 3, 4);
    // Lets two reads pass and fails the third, so the flag, which is derived after the reads,
    // stays at -1 too.
    ASSERT_EQ(kavrel_emu_fault(board, "register_read", 2, 1), 0);
    EXPECT_EQ(run(), HOSTLINK_READ_FAILED);
    EXPECT_EQ(std::vector<int32_t>(out, out + 5), (std::vector<int32_t>{1, 2, -1, -1, -1}));
}

TEST_F(PrbsVerifier, FailedWriteEndsTheRun) {
    ASSERT_EQ(kavrel_emu_fault(board, "register_write", 2, 1), 0);
    EXPECT_EQ(run(), HOSTLINK_WRITE_FAILED);
    EXPECT_EQ(register_writes(board).size(), 2u);
    EXPECT_TRUE(read_addresses(board).empty());
    EXPECT_EQ(out[0], -1);
}

TEST_F(PrbsVerifier, NeedsACurrentBoardAndEveryOutput) {
    int32_t r = 0;
    EXPECT_EQ(PRBS_Verifier(3, 7, 0, &r, &r, &r, nullptr, &r), KAVREL_BEYOND_LIMITS);
    EXPECT_EQ(PRBS_Verifier(3, 7, 0, &r, &r, &r, &r, nullptr), KAVREL_BEYOND_LIMITS);
    // The log check below covers all three refused calls, so neither a null output nor the absent
    // board may cost a single register access.
    ctx().current_board = kavrel::brdctl::kNoBoard;
    EXPECT_EQ(run(), KAVREL_NO_BOARD);
    EXPECT_TRUE(access_log(board).empty());
}

}  // namespace
