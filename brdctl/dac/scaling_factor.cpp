#include "brdctl/dac/scaling_factor.h"

#include <locale.h>

#include <cstdlib>
#include <limits>
#include <vector>

#include "brdctl/session/parameter_lists.h"
#include "kavrel/brdctl.h"

namespace kavrel::brdctl {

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
