// The SERDES pattern verifier: runs for a given time against the pattern
// generator's sequence and reports its four result words.
#include <chrono>
#include <thread>

#include "brdctl/core/context.h"
#include "brdctl/core/exports.h"
#include "brdctl/core/registers.h"

namespace kavrel::brdctl {

namespace {

constexpr uint32_t kReceiverLanes = 0x440400;
constexpr uint32_t kReceiverSetting = 0x440800;
constexpr uint32_t kReceiverInversion = 0x440C00;
// 1 starts the verifier and 0 stops it.
constexpr uint32_t kVerifierRun = 0x940020;
constexpr uint32_t kVerifierPattern = 0x940024;
constexpr uint32_t kVerifierMode = 0x940028;
constexpr uint32_t kVerifierResults = 0x94002C;  // four consecutive words
constexpr auto kSettleTime = std::chrono::milliseconds(5);

// Runs one timed measurement: set up the receiver, start, wait, stop, read. The first failed
// access ends it with that status and leaves the earlier writes in force; after a failed stop, for
// example, no result is read.
[[nodiscard]] int32_t verify(const BoardRecord& board, int32_t lane_setting, int32_t pattern, int32_t duration_ms,
               int32_t* const (&results)[4], int32_t* error_flag) {
    // The verifier is stopped before its mode and pattern change, and started by the last write,
    // so it never runs on a half-written set-up.
    if (const int32_t s = write_sequence({{kReceiverLanes, static_cast<uint32_t>(lane_setting)},
                                          {kReceiverSetting, 0},
                                          {kReceiverInversion, static_cast<uint32_t>(board.invertserdesdata)},
                                          {kVerifierRun, 0},
                                          {kVerifierMode, 2},
                                          {kVerifierPattern, static_cast<uint32_t>(pattern)},
                                          {kVerifierRun, 1}});
        s != KAVREL_OK)
        return s;
    // Blocks the calling thread for the whole measurement; a zero or negative duration does not
    // wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(duration_ms));
    if (const int32_t s = write_sequence({{kVerifierRun, 0}, {kVerifierMode, 1}}); s != KAVREL_OK) return s;
    // Spaces the stop and the mode change from the first result read.
    std::this_thread::sleep_for(kSettleTime);

    // Each result is the caller's as soon as its read succeeded.
    for (uint32_t i = 0; i < 4; ++i) {
        uint32_t value = 0;
        // If the read for i = 2 fails, result0 and result1 are already stored, while result2,
        // result3 and the error flag keep the caller's values.
        if (const int32_t s = read_register(kVerifierResults + 4 * i, value); s != KAVREL_OK) return s;
        *results[i] = static_cast<int32_t>(value);
    }
    *error_flag = (*results[0] != 0 || *results[1] != 0) ? 1 : 0;
    // The flag looks at the first two words only: 0, 3, 0, 0 sets it to 1, whereas 0, 0, 5, 9
    // leaves it 0.
    return KAVREL_OK;
}

}  // namespace

}  // namespace kavrel::brdctl

using namespace kavrel::brdctl;

extern "C" {

int32_t PRBS_Verifier(int32_t lane_setting, int32_t pattern, int32_t duration_ms, int32_t* result0, int32_t* result1,
                      int32_t* result2, int32_t* result3, int32_t* error_flag) {
    // All five pointers are checked before any register is touched, so verify can write through
    // them freely.
    if (!result0 || !result1 || !result2 || !result3 || !error_flag) return KAVREL_BEYOND_LIMITS;
    return guarded([&] {
        const BoardRecord* board = context().current();
        // The cast gives both returns of the lambda the same type, which its deduced return type
        // requires.
        if (!board) return static_cast<int32_t>(KAVREL_NO_BOARD);
        int32_t* const results[4] = {result0, result1, result2, result3};
        return verify(*board, lane_setting, pattern, duration_ms, results, error_flag);
    });
}

}  // extern "C"
