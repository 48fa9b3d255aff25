// What the delivery tests share: guard words around each channel target,
// the reversal and post-processing steps they run every layout with, and
// patterns that count through the channels.
#pragma once

#include <cstdint>
#include <vector>

#include "brdctl/adc/post_processing.h"

namespace kavrel::test {

inline constexpr uint16_t kGuard = 0xA5A5;
inline constexpr size_t kGuardWords = 64;

struct Step {
    const char* name;
    std::vector<int32_t> ops, operands;
    int32_t reverse;
    int32_t reversed_bits = 14;  // the sample width when reversed

    brdctl::PostProcessing post() const { return {ops.data(), operands.data(), static_cast<int32_t>(ops.size())}; }
};

inline const Step kSteps[] = {
    {"none", {}, {}, 0},
    {"xor", {1}, {0x8000}, 0},
    {"and or not", {2, 3, 4, 1}, {0x0FF0, 0x1001, 0, 0x55}, 0},
    {"shifts", {0, 0, 1}, {3, -2, 0x8000}, 0},
    {"shift by 32, unknown code", {0, 9}, {32, 5}, 0},
    {"reversal", {1}, {0x8000}, 1},
};

// Steps that the vector kernels fold into one shift and masks in other ways.
inline const Step kFoldedSteps[] = {
    {"not, then shifts bring its ones down", {4, 0, 0}, {0, 4, -1}, 0},
    {"everything shifted out", {0}, {-16}, 0},
    {"reversal of 16 bits, shift", {0}, {1}, 1, 16},
};

// 1, 2, ..., channels, `repeats` times over.
inline std::vector<int32_t> counting_pattern(int channels, int repeats) {
    std::vector<int32_t> p;
    for (int r = 0; r < repeats; ++r)
        for (int c = 1; c <= channels; ++c) p.push_back(c);
    return p;
}

}  // namespace kavrel::test
