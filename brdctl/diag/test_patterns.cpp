// Link test-pattern switches: the JESD204B transmit pattern, the receive
// pattern and the SERDES pattern generator. Their register statuses are not
// examined; each returns 0.
#include <tuple>

#include "brdctl/core/exports.h"
#include "brdctl/core/registers.h"
#include "kavrel/brdctl.h"

namespace kavrel::brdctl {

namespace {

constexpr uint32_t kJesdTransmitPattern = 0x40340;
constexpr uint32_t kReceivePattern = 0x800024;
// 0 stops the generator and 1 starts it.
constexpr uint32_t kSerdesRun = 0x940000;
constexpr uint32_t kSerdesPattern = 0x940004;
constexpr uint32_t kSerdesWord1 = 0x94000C;
constexpr uint32_t kSerdesWord2 = 0x940010;
constexpr uint32_t kSerdesWord3 = 0x940014;

// Stops the generator, loads the pattern and its words, then starts it again, so the settings do
// not change under a running generator. A failed write does not end the sequence, and the start is
// still attempted.
void start_serdes_pattern(uint32_t pattern, uint32_t word1, uint32_t word2, uint32_t word3) {
    std::ignore = write_register(kSerdesRun, 0);
    std::ignore = write_register(kSerdesPattern, pattern);
    std::ignore = write_register(kSerdesWord1, word1);
    // With word1 zero, the registers of word2 and word3 are not written and those two arguments
    // have no effect.
    if (word1 != 0) {
        std::ignore = write_register(kSerdesWord2, word2);
        // Only the low byte of word3 is passed on: 0x1A5 is written as 0xA5.
        std::ignore = write_register(kSerdesWord3, word3 & 0xFF);
    }
    std::ignore = write_register(kSerdesRun, 1);
}

}  // namespace

}  // namespace kavrel::brdctl

using namespace kavrel::brdctl;

extern "C" {

// The pattern number goes to the register as given, with no range check; a negative one arrives as
// its 32-bit two's complement.
int32_t KAVREL72BrdCtrl_Configure_JESD204B_TestPattern(int32_t pattern) {
    return guarded([&] {
        std::ignore = write_register(kJesdTransmitPattern, static_cast<uint32_t>(pattern));
        // The braces make the lambda return int32_t rather than the constant's own type.
        return int32_t{KAVREL_OK};
    });
}

int32_t KAVREL72BrdCtrl_Exit_JESD204B_TestPattern(void) {
    return guarded([&] {
        // Clears the same register that the configure call sets, so the previous pattern number is
        // not kept.
        std::ignore = write_register(kJesdTransmitPattern, 0);
        return int32_t{KAVREL_OK};
    });
}

int32_t KAVREL72BrdCtrl_Configure_RX_TestPattern(int32_t pattern) {
    return guarded([&] {
        std::ignore = write_register(kReceivePattern, static_cast<uint32_t>(pattern));
        return int32_t{KAVREL_OK};
    });
}

// May be called while a pattern is running, as the helper stops the generator first.
int32_t KAVREL72BrdCtrl_Configure_SERDES_TestPattern(int32_t pattern, int32_t word1, int32_t word2, int32_t word3) {
    return guarded([&] {
        start_serdes_pattern(static_cast<uint32_t>(pattern), static_cast<uint32_t>(word1),
                             static_cast<uint32_t>(word2), static_cast<uint32_t>(word3));
        return int32_t{KAVREL_OK};
    });
}

int32_t KAVREL72BrdCtrl_Exit_SERDES_TestPattern(void) {
    return guarded([&] {
        // Only the run register is cleared; the pattern and word registers keep their values until
        // the next configure call.
        std::ignore = write_register(kSerdesRun, 0);
        return int32_t{KAVREL_OK};
    });
}

}  // extern "C"
