// The library version the host asks for: 0 and 1.
#include "brdctl/core/exports.h"

namespace {
constexpr int32_t kVersionFirst = 0;
constexpr int32_t kVersionSecond = 1;
}  // namespace

extern "C" int32_t KAVREL72BrdCtrl_Get_DLL_Version(int32_t* first, int32_t* second) {
    if (!first || !second) return KAVREL_BEYOND_LIMITS;
    *first = kVersionFirst;
    *second = kVersionSecond;
    return KAVREL_OK;
}
