// The earlier board's capture status poll: nothing is read from the board,
// the answer is the caller's own value, with the trigger flag 0x80 turned
// into 8.
#include "brdctl/core/exports.h"

namespace {
constexpr int32_t kTriggerFlag = 0x80;
constexpr int32_t kTriggered = 8;
}  // namespace

extern "C" int32_t KAVREL72BrdCtrl_Check_ADC_Busy(int32_t* busy_state) {
    if (!busy_state) return KAVREL_BEYOND_LIMITS;
    if (!kavrel::brdctl::context().current()) return KAVREL_NO_BOARD;
    const int32_t low = *busy_state & 0xFF;
    *busy_state = low == kTriggerFlag ? kTriggered : low;
    return KAVREL_OK;
}
