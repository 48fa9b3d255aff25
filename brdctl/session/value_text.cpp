/*
 * Converts text to 32-bit numbers and cuts text into items. Both conversions strip white space and
 * a sign, collect digits in 64 bits with saturation, and then map the magnitude to their own
 * range. The items are views into the text passed in and are valid only as long as it is.
 */
#include "brdctl/session/value_text.h"

#include <limits>

namespace kavrel::brdctl {

namespace {

bool is_white_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    // Larger than any base, so such a character ends the number.
    return std::numeric_limits<int>::max();
}

struct Signed {
    bool negative = false;
    std::string_view digits;
};

Signed skip_space_and_sign(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && is_white_space(text[i])) ++i;
    Signed out;
    // Takes one sign at most: "+-5" leaves "-5", whose first character is no digit, and converts
    // to 0.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) out.negative = text[i++] == '-';
    out.digits = text.substr(i);
    return out;
}

// Magnitude of the leading digits of `digits` in `base`, saturated at `limit`.
uint64_t magnitude(std::string_view digits, int base, uint64_t limit) {
    uint64_t value = 0;
    for (const char c : digits) {
        const int d = digit_value(c);
        if (d >= base) break;
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
        // Once past the limit the value stays at limit + 1. With limits of at most 32 bits and
        // bases up to 16, the next product fits in 64 bits.
        if (value > limit) value = limit + 1;  // keeps reading digits, never overflows
    }
    return value;
}

}  // namespace

int32_t decimal_number(std::string_view text) {
    const Signed s = skip_space_and_sign(text);
    constexpr uint64_t kLimit = uint64_t{1} << 31;  // magnitude of INT32_MIN
    const uint64_t m = magnitude(s.digits, 10, kLimit);
    // The comparison comes before the cast, so only magnitudes below 2^31 are cast and negated.
    if (s.negative) return m >= kLimit ? std::numeric_limits<int32_t>::min() : -static_cast<int32_t>(m);
    return m >= kLimit ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(m);
}

uint32_t automatic_base_number(std::string_view text) {
    Signed s = skip_space_and_sign(text);
    int base = 10;
    // The prefix counts only with a hexadecimal digit after it; "0xg" is read as octal and gives
    // 0.
    if (s.digits.size() >= 2 && s.digits[0] == '0' && (s.digits[1] == 'x' || s.digits[1] == 'X') &&
        digit_value(s.digits.size() > 2 ? s.digits[2] : '\0') < 16) {
        base = 16;
        s.digits.remove_prefix(2);
    } else if (!s.digits.empty() && s.digits[0] == '0') {
        // The leading 0 stays in as a harmless digit: "010" gives 8, and "08" stops at the 8 and
        // gives 0.
        base = 8;
    }
    constexpr uint64_t kLimit = std::numeric_limits<uint32_t>::max();
    const uint64_t m = magnitude(s.digits, base, kLimit);
    // Tested before the sign is applied, so an oversized negative number gives the same maximum.
    if (m > kLimit) return std::numeric_limits<uint32_t>::max();
    const auto value = static_cast<uint32_t>(m);
    return s.negative ? 0u - value : value;
}

std::vector<std::string_view> split_items(std::string_view text, std::string_view separators) {
    std::vector<std::string_view> items;
    std::size_t pos = text.find_first_not_of(separators);
    while (pos != std::string_view::npos) {
        const std::size_t end = text.find_first_of(separators, pos);
        items.push_back(text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos));
        // After the last item `end` is npos, the search finds nothing and the loop ends. With
        // separators ":,", the text ",a::b" gives "a" and "b".
        pos = text.find_first_not_of(separators, end);
    }
    return items;
}

}  // namespace kavrel::brdctl
