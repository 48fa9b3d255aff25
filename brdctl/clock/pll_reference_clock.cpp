// The FPGA's reference-clock measurement. Needs no current board.
#include "brdctl/clock/pll_registers.h"
#include "brdctl/core/registers.h"
#include "kavrel/brdctl.h"

// Reads the reference-clock register and widens it to 64 bits; the result is stored even when the
// read fails, so only the returned status tells whether it counts.
extern "C" int32_t KAVREL72BrdCtrl_Reference_Clock_Frequency(uint64_t* measurement) {
    if (!measurement) return KAVREL_BEYOND_LIMITS;
    uint32_t value = 0;
    const int32_t status = kavrel::brdctl::read_register(kavrel::brdctl::kReferenceClock, value);
    *measurement = value;
    return status;
}
