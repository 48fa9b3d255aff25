// Decimal digits of pattern text turned into values: eight characters at a
// time in a 64-bit word (first character in the lowest byte), and runs of
// numbers whose last digits are known, eight at a time with AVX-512 or four
// with AVX2 where the CPU has them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "brdctl/dac/text_masks.h"

namespace kavrel::brdctl {

inline constexpr uint64_t kByteOnes = 0x0101010101010101ULL;
inline constexpr uint64_t kByteHighBits = 0x8080808080808080ULL;

inline uint64_t load_characters(const char* p) {
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return word;
}

// Leading digit characters of the word, 0 to 8. A borrow or carry only
// starts at a non-digit, so the first non-digit is found exactly.
inline unsigned leading_digits(uint64_t word) {
    const uint64_t t = word - 0x30 * kByteOnes;
    const uint64_t non_digit = (t | (t + 0x76 * kByteOnes)) & kByteHighBits;
    return non_digit ? static_cast<unsigned>(std::countr_zero(non_digit)) / 8 : 8;
}

// The value of eight digit values (0 to 9 each), the most significant in
// the lowest byte.
inline uint64_t eight_digits_value(uint64_t t) {
    t = t * 10 + (t >> 8);
    t = (((t & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32))) +
         (((t >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32)))) >> 32;
    return t;
}

// The value of the first n (1 to 8) characters of the word, all digits.
inline uint64_t digits_value(uint64_t word, unsigned n) {
    // Later characters out, leading zeros in.
    return eight_digits_value((word - 0x30 * kByteOnes) << (8 * (8 - n)));
}

// Whether number_values has vector arithmetic on this CPU.
bool vector_number_values();

// The values of numbers of at most seven digits, number j ending with the
// digit at base[ends[j]]; a '-' right before its first digit makes it
// negative, when `minus_signs`. The seven characters before each last digit
// must be readable. Stops before the first number of eight digits or more;
// returns how many were converted into out[]. AVX-512 or AVX2 where the CPU
// has them, up to `ceiling`.
size_t number_values(const char* base, const uint32_t* ends, size_t count, bool minus_signs, int32_t* out,
                     TextKernel ceiling = TextKernel::kAvx512);

}  // namespace kavrel::brdctl
