// The converter's scaling factor, taken from the host's parameter lists:
// the value of the first name that reads "scalingfactor" once blanks are
// removed and letters lower-cased.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kavrel::brdctl {

inline constexpr size_t kMaxScalingListEntries = 999;

// 0 and the factor (1.0 without a match, or when the lists differ in
// length); KAVREL_BEYOND_LIMITS for a list of more than 999 entries, the
// lists then untouched. Otherwise the lists are cut and normalised in place.
int32_t scaling_factor(char* names, char* values, float& factor);

// A decimal floating-point number as the C library reads one, whatever
// the host's locale: leading white space, sign, digits, point and exponent
// (also hexadecimal, infinity and NaN); 0 without a number.
double decimal_float(const char* text);

}  // namespace kavrel::brdctl
