// The exports the earlier board has nothing behind: eleven names of one
// function that ignores its arguments, changes nothing and returns 0, and
// two names of one that does nothing. The public header gives these names
// differing prototypes; one function with no parameters answers every call
// of them, so this file must not see those prototypes.
#include <cstdint>

#include "brdctl/core/export_alias.h"
#include "kavrel/export.h"

namespace {
constexpr int32_t kDone = 0;  // KAVREL_OK
}  // namespace

extern "C" {

KAVREL_EXPORT int32_t KAVREL72BrdCtrl_Reset_Board(void) { return kDone; }
KAVREL_EXPORT int32_t Altera_Streamer_Based_Config(void) KAVREL_EXPORT_ALIAS(KAVREL72BrdCtrl_Reset_Board);
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_Configure_JESD204B_TestPattern(void)
    KAVREL_EXPORT_ALIAS(KAVREL72BrdCtrl_Reset_Board);
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_Configure_RX_TestPattern(void) KAVREL_EXPORT_ALIAS(KAVREL72BrdCtrl_Reset_Board);
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_Configure_SERDES_TestPattern(void)
    KAVREL_EXPORT_ALIAS(KAVREL72BrdCtrl_Reset_Board);
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_Exit_JESD204B_TestPattern(void) KAVREL_EXPORT_ALIAS(KAVREL72BrdCtrl_Reset_Board);
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_Exit_SERDES_TestPattern(void) KAVREL_EXPORT_ALIAS(KAVREL72BrdCtrl_Reset_Board);
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_FTDI_DevStatus(void) KAVREL_EXPORT_ALIAS(KAVREL72BrdCtrl_Reset_Board);
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_Read_Register(void) KAVREL_EXPORT_ALIAS(KAVREL72BrdCtrl_Reset_Board);
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_Write_Config2(void) KAVREL_EXPORT_ALIAS(KAVREL72BrdCtrl_Reset_Board);
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_Write_Register(void) KAVREL_EXPORT_ALIAS(KAVREL72BrdCtrl_Reset_Board);

// Sets no result of its own; 0 like the other exports that do nothing.
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_Stop_current_operation(void) { return kDone; }
KAVREL_EXPORT int32_t KAVREL72BrdCtrl_write_reconfiguration(void)
    KAVREL_EXPORT_ALIAS(KAVREL72BrdCtrl_Stop_current_operation);

}  // extern "C"
