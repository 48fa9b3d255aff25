// Character classes of 64 bytes of pattern text as bit masks (bit i for
// byte i): line feeds, digits, delimiters, signs, minus signs and the
// rest. AVX-512 or AVX2 where the CPU has them (picked at run time), a
// portable loop otherwise; the masks are the same either way.
#pragma once

#include <cstdint>
#include <string_view>

namespace kavrel::brdctl {

struct TextMasks {
    uint64_t line_feed = 0;
    uint64_t digit = 0;
    uint64_t delimiter = 0;  // never a line feed
    uint64_t sign = 0;       // '+' or '-' that is not a delimiter
    uint64_t minus = 0;      // '-' that is not a delimiter
    uint64_t other = 0;      // none of the above
    uint64_t carriage_return = 0;  // '\r' among the others

};

enum class TextKernel { kPortable, kAvx2, kAvx512 };

class TextClassifier {
public:
    // The delimiter set as the reader takes it (a line feed in it stays a
    // line feed). `vector` false keeps the portable loop.
    TextClassifier(std::string_view delimiters, bool vector)
        : TextClassifier(delimiters, vector ? TextKernel::kAvx512 : TextKernel::kPortable) {}
    // The best kernel the CPU has, up to `ceiling` (so that tests reach each).
    TextClassifier(std::string_view delimiters, TextKernel ceiling);
    // The classes of text[0..63].
    TextMasks classify(const char* text) const;
    TextKernel kernel() const { return kernel_; }

private:
    TextKernel kernel_ = TextKernel::kPortable;
    bool delimiter_[256] = {};
    char set_[8] = {};  // the delimiters, for the vector kernels (at most 8)
    int set_size_ = 0;
};

}  // namespace kavrel::brdctl
