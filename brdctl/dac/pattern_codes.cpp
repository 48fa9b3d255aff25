#include "brdctl/dac/pattern_codes.h"

#include <algorithm>
#include <limits>

namespace kavrel::brdctl {

namespace {

constexpr double kOffset = 32768.0;

int32_t saturated_code(double x) {
    if (x != x) return 0;
    if (x >= 2147483648.0) return std::numeric_limits<int32_t>::max();
    if (x <= -2147483649.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(x);  // truncates toward zero
}

int32_t saturated_code(int64_t x) {
    return static_cast<int32_t>(std::clamp<int64_t>(x, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// 32-bit product, wrapping as the stored values do.
int32_t multiplied(int32_t v, int32_t m) {
    return static_cast<int32_t>(static_cast<uint32_t>(v) * static_cast<uint32_t>(m));
}

}  // namespace

uint32_t trim_bits_for(int32_t numberofbits) {
    const int64_t unused = 16 - static_cast<int64_t>(numberofbits);
    return static_cast<uint32_t>(std::clamp<int64_t>(unused, 0, 32));
}

void convert_codes(int32_t* values, size_t lines, uint32_t a, uint64_t first_line, const CodeRule& rule) {
    const uint32_t keep = rule.trim_bits >= 32 ? 0u : ~((uint32_t{1} << rule.trim_bits) - 1);
    const int64_t offset = rule.offset_binary ? 32768 : 0;
    // A factor of 1 is exact in integers: the common case skips the doubles.
    const bool unscaled = rule.factor == 1.0f;
    const double factor = rule.factor;
    for (size_t j = 0; j < lines; ++j) {
        const int32_t m = rule.multipliers ? rule.multipliers[(first_line + j) % kLineMultipliers] : 1;
        int32_t* line = values + j * a;
        for (uint32_t k = 0; k < a; ++k) {
            const int32_t v = rule.multipliers ? multiplied(line[k], m) : line[k];
            const int32_t code = unscaled ? saturated_code(int64_t{v} + offset)
                                          : saturated_code(static_cast<double>(v) * factor + (rule.offset_binary ? kOffset : 0.0));
            line[k] = static_cast<int32_t>(static_cast<uint32_t>(code) & keep);
        }
    }
}

}  // namespace kavrel::brdctl
