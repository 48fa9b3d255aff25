// From pattern values to DAC codes: the optional per-line multiplier of
// ".kvr" files, the scaling factor (taken from the host's parameter lists:
// the value of the first name that reads "scalingfactor" once blanks are
// removed and letters lower-cased), the number format, and (byte
// interleaving) the trim to the DAC resolution.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kavrel::brdctl {

inline constexpr uint32_t kLineMultipliers = 4096;

struct CodeRule {
    bool offset_binary = true;
    float factor = 1.0f;
    const int32_t* multipliers = nullptr;  // kLineMultipliers entries, or none
    uint32_t trim_bits = 0;                // least significant bits cleared, 0 to 32
};

// The low bits a resolution of `numberofbits` leaves unused in a 16-bit code.
uint32_t trim_bits_for(int32_t numberofbits);

// Converts `lines` lines of `values_per_line` values in place; line j of
// the block is line first_line + j of the file. Codes are v x f (+ 32768
// for offset binary) truncated toward zero; beyond the 32-bit range they
// saturate, and a result that is not a number gives 0.
void convert_codes(int32_t* values, size_t lines, uint32_t values_per_line, uint64_t first_line, const CodeRule& rule);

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
