// Board control of the earlier board: the identity queries answer fixed
// values, and there is no capture to deassert.
#include "brdctl/core/context.h"
#include "brdctl/core/exports.h"

namespace {

constexpr uint8_t kEarlierFamily = 3;
constexpr uint8_t kNoVersion = 0xFF;

}  // namespace

using namespace kavrel::brdctl;

extern "C" {

// The family is known without asking the board, so it is written even
// when no board is current.
int32_t KAVREL72BrdCtrl_Get_Family_ID(uint8_t* family) {
    if (!family) return KAVREL_BEYOND_LIMITS;
    *family = kEarlierFamily;
    return context().current() ? KAVREL_OK : KAVREL_NO_DAC_SESSION;
}

int32_t KAVREL72BrdCtrl_Get_Firmware_version(uint8_t* version) {
    if (!version) return KAVREL_BEYOND_LIMITS;
    *version = kNoVersion;
    return KAVREL_OK;
}

int32_t KAVREL72BrdCtrl_Deassert_Capture(void) { return context().current() ? KAVREL_OK : KAVREL_NO_BOARD; }

}  // extern "C"
