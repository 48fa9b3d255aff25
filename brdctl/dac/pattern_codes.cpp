#include "brdctl/dac/pattern_codes.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <vector>

#include "brdctl/session/parameter_lists.h"
#include "kavrel/brdctl.h"

namespace kavrel::brdctl {

namespace {

int32_t saturated_code(double x) {
    if (x != x) return 0;
    if (x >= 2147483648.0) return std::numeric_limits<int32_t>::max();
    if (x <= -2147483649.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(x);  // truncates toward zero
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

namespace {

template <bool kMultiplied, bool kScaled>
void convert_lines(int32_t* values, size_t lines, uint32_t a, uint64_t first_line, const CodeRule& rule) {
    const uint32_t keep = rule.trim_bits >= 32 ? 0u : ~((uint32_t{1} << rule.trim_bits) - 1);
    const int32_t offset = rule.offset_binary ? 32768 : 0;
    const double factor = rule.factor;
    for (size_t j = 0; j < lines; ++j) {
        int32_t* line = values + j * a;
        const int32_t m = kMultiplied ? rule.multipliers[(first_line + j) % kLineMultipliers] : 1;
        for (uint32_t k = 0; k < a; ++k) {
            const int32_t v = kMultiplied ? multiplied(line[k], m) : line[k];
            // Unscaled, only the offset can pass the top of the range.
            const int32_t code = kScaled ? saturated_code(static_cast<double>(v) * factor + static_cast<double>(offset))
                                         : std::min(v, std::numeric_limits<int32_t>::max() - offset) + offset;
            line[k] = static_cast<int32_t>(static_cast<uint32_t>(code) & keep);
        }
    }
}

}  // namespace

void convert_codes(int32_t* values, size_t lines, uint32_t a, uint64_t first_line, const CodeRule& rule) {
    // A factor of 1 is exact in integers: the common case needs no doubles.
    const bool scaled = rule.factor != 1.0f;
    if (rule.multipliers)
        scaled ? convert_lines<true, true>(values, lines, a, first_line, rule)
               : convert_lines<true, false>(values, lines, a, first_line, rule);
    else
        scaled ? convert_lines<false, true>(values, lines, a, first_line, rule)
               : convert_lines<false, false>(values, lines, a, first_line, rule);
}

namespace {

// Beyond the float range a factor becomes infinite rather than undefined.
float as_float(double d) {
    constexpr double kMax = std::numeric_limits<float>::max();
    if (d > kMax) return std::numeric_limits<float>::infinity();
    if (d < -kMax) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(d);
}

}  // namespace

double decimal_float(const char* text) {
    // The host may have chosen a locale whose decimal point is not '.'.
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    if (!c_locale) return std::strtod(text, nullptr);
    const locale_t previous = uselocale(c_locale);
    const double value = std::strtod(text, nullptr);
    uselocale(previous);
    return value;
}

int32_t scaling_factor(char* names, char* values, float& factor) {
    factor = 1.0f;
    constexpr ListLimits kLimits{kMaxScalingListEntries, std::numeric_limits<size_t>::max()};
    std::vector<ParameterPair> pairs;
    const int32_t status = parse_parameter_lists(names, values, kLimits, pairs);
    if (status == KAVREL_LIST_MISMATCH) return KAVREL_OK;
    if (status != KAVREL_OK) return status;
    for (const ParameterPair& p : pairs)
        if (p.key == "scalingfactor") {
            factor = as_float(decimal_float(p.value.data()));  // zero-terminated in place
            break;
        }
    return KAVREL_OK;
}

}  // namespace kavrel::brdctl
