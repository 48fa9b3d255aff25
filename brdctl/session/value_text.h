// The text of single parameter values: the two number syntaxes, and the
// splitting of a value into items. Neither number syntax fails: text without
// a leading number converts to 0, and conversion stops at the first character
// that does not belong to the number (so "5\r" and "5abc" give 5).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace kavrel::brdctl {

// Optional leading white space and sign, then decimal digits. Values beyond
// the signed 32-bit range saturate at its ends.
int32_t decimal_number(std::string_view text);

// Optional leading white space and sign; "0x"/"0X" selects hexadecimal, a
// leading 0 octal, anything else decimal. A minus sign negates modulo 2^32;
// a magnitude beyond 32 bits gives 0xFFFFFFFF.
uint32_t automatic_base_number(std::string_view text);

// Every character of `separators` separates, and runs of separators form one
// separator, so no item is empty.
std::vector<std::string_view> split_items(std::string_view text, std::string_view separators);

}  // namespace kavrel::brdctl
