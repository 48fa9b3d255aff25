/*
 * Turns option text into numbers with strtod and strtoll, and throws UsageError with the option's
 * name when the text does not fit. The integer parser falls back on the real one, the count parser
 * puts bounds on the integer one, and the 32-bit parser and the list parser build on those. The
 * two base parsers clear errno first, because the C functions set it on overflow but do not reset
 * it.
 */
#include "cli/numbers.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "cli/context.h"

namespace kavrel::cli {

namespace {

[[noreturn]] void malformed(const std::string& text, const std::string& option, const std::string& expected) {
    throw UsageError(option + ": '" + text + "' is not " + expected);
}

// An end equal to begin means no digits were read, so empty text fails; in "12x" the end stops at
// the x and fails too.
bool whole_text(const char* begin, const char* end) { return end != begin && *end == '\0'; }

}  // namespace

double parse_real(const std::string& text, const std::string& option) {
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // strtod itself accepts "inf" and "nan", so the finite test is what refuses them.
    if (!whole_text(text.c_str(), end) || errno == ERANGE || !std::isfinite(v)) malformed(text, option, "a number");
    return v;
}

int64_t parse_integer(const std::string& text, const std::string& option) {
    errno = 0;
    char* end = nullptr;
    // Base 0 takes the base from the prefix: "0x10" gives 16 and "010" gives 8.
    const long long v = std::strtoll(text.c_str(), &end, 0);
    if (whole_text(text.c_str(), end) && errno == 0) return v;
    // "1e6" stops strtoll at the e, so the text is read again as a real and gives 1000000.
    const double r = parse_real(text, option);
    // The limit lies just below 2^53, so a double holds each integer up to it exactly and the cast
    // cannot overflow.
    if (r != std::floor(r) || std::fabs(r) > 9.0e15) malformed(text, option, "an integer");
    return static_cast<int64_t>(r);
}

uint64_t parse_count(const std::string& text, const std::string& option, uint64_t max) {
    if (!text.empty() && text[0] == '-') malformed(text, option, "a count");
    const int64_t v = parse_integer(text, option);
    if (v < 0 || static_cast<uint64_t>(v) > max)
        throw UsageError(option + ": " + text + " is out of range (0 to " + std::to_string(max) + ")");
    return static_cast<uint64_t>(v);
}

uint32_t parse_u32(const std::string& text, const std::string& option) {
    return static_cast<uint32_t>(parse_count(text, option, UINT32_MAX));
}

std::vector<double> parse_real_list(const std::string& text, const std::string& option) {
    std::vector<double> values;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        // For the last item comma is npos, and the huge length makes substr run to the end. An
        // empty item, as in "1,,2", reaches parse_real and throws.
        values.push_back(parse_real(text.substr(start, comma - start), option));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return values;
}

}  // namespace kavrel::cli
