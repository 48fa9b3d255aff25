#include "brdctl/dac/pattern_codes.h"

#include <locale.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <vector>

#include "brdctl/core/vector_kernels.h"
#include "brdctl/session/parameter_lists.h"
#include "kavrel/brdctl.h"

namespace kavrel::brdctl {

namespace {

// 32-bit product, wrapping as the stored values do.
[[nodiscard]] int32_t multiplied(int32_t v, int32_t m) {
    return static_cast<int32_t>(static_cast<uint32_t>(v) * static_cast<uint32_t>(m));
}

}  // namespace

uint32_t trim_bits_for(int32_t numberofbits) {
    const int64_t unused = 16 - static_cast<int64_t>(numberofbits);
    return static_cast<uint32_t>(std::clamp<int64_t>(unused, 0, 32));
}

namespace {

// The code of one value, without a branch so that a run of values goes
// through vector registers: saturated at the 32-bit range, 0 for a result
// that is not a number, truncated toward zero.
template <bool kScaled>
[[nodiscard]] inline int32_t code_of(int32_t v, double factor, int32_t offset, uint32_t keep) {
    int32_t code;
    if constexpr (kScaled) {
        const double x = static_cast<double>(v) * factor + static_cast<double>(offset);
        const double held = x == x ? std::min(std::max(x, -2147483648.0), 2147483647.0) : 0.0;
        code = static_cast<int32_t>(held);
    } else {
        // Unscaled, only the offset can pass the top of the range.
        code = std::min(v, std::numeric_limits<int32_t>::max() - offset) + offset;
    }
    return static_cast<int32_t>(static_cast<uint32_t>(code) & keep);
}

template <bool kScaled>
[[gnu::always_inline]] inline void convert_run(int32_t* values, size_t n, int32_t multiplier, double factor,
                                               int32_t offset, uint32_t keep) {
    for (size_t i = 0; i < n; ++i)
        values[i] = code_of<kScaled>(multiplied(values[i], multiplier), factor, offset, keep);
}

template <bool kScaled>
[[gnu::always_inline]] inline void convert_block(int32_t* values, size_t lines, uint32_t a, uint64_t first_line,
                                                 const CodeRule& rule) {
    const uint32_t keep = rule.trim_bits >= 32 ? 0u : ~((uint32_t{1} << rule.trim_bits) - 1);
    const int32_t offset = rule.offset_binary ? 32768 : 0;
    const double factor = rule.factor;
    if (!rule.multipliers) {
        // Every value alike: the block is one run.
        convert_run<kScaled>(values, lines * a, 1, factor, offset, keep);
        return;
    }
    for (size_t j = 0; j < lines; ++j)
        convert_run<kScaled>(values + j * a, a, rule.multipliers[(first_line + j) % kLineMultipliers], factor, offset,
                             keep);
}

#ifdef KAVREL_VECTOR_KERNELS
// The same loops in AVX2 registers, eight values at a time with a native
// 32-bit multiply. No FMA: the scaled code rounds the product first.
template <bool kScaled>
KAVREL_AVX2 void convert_block_avx2(int32_t* values, size_t lines, uint32_t a, uint64_t first_line,
                                    const CodeRule& rule) {
    convert_block<kScaled>(values, lines, a, first_line, rule);
}
#endif

template <bool kScaled>
void convert_block_of_cpu(int32_t* values, size_t lines, uint32_t a, uint64_t first_line, const CodeRule& rule) {
#ifdef KAVREL_VECTOR_KERNELS
    if (cpu_has_avx2()) return convert_block_avx2<kScaled>(values, lines, a, first_line, rule);
#endif
    convert_block<kScaled>(values, lines, a, first_line, rule);
}

}  // namespace

void convert_codes(int32_t* values, size_t lines, uint32_t a, uint64_t first_line, const CodeRule& rule) {
    // A factor of 1 is exact in integers: the common case needs no doubles.
    if (rule.factor != 1.0f)
        convert_block_of_cpu<true>(values, lines, a, first_line, rule);
    else
        convert_block_of_cpu<false>(values, lines, a, first_line, rule);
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
