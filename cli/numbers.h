// Numbers on the command line: counts take plain, hexadecimal ("0x") or real
// syntax with an integral value ("1e6"), reals take any real syntax.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kavrel::cli {

// Each throws UsageError naming `option` for malformed or out-of-range text.
uint64_t parse_count(const std::string& text, const std::string& option, uint64_t max);
uint32_t parse_u32(const std::string& text, const std::string& option);
int64_t parse_integer(const std::string& text, const std::string& option);
double parse_real(const std::string& text, const std::string& option);
// "a,b,c" of reals.
std::vector<double> parse_real_list(const std::string& text, const std::string& option);

}  // namespace kavrel::cli
