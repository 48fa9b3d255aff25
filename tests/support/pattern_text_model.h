// The plain model of pattern text reading: one 80-byte line read at a time
// (fgets), cut into items as a C library tokenizer cuts them (strtok_r),
// each converted as strtoll converts it, saturated to 32 bits.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace kavrel::test {

inline int32_t leading_integer(const char* item) {
    const long long v = std::strtoll(item, nullptr, 10);
    return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
}

// `a` values per line, missing ones 0.
inline std::vector<int32_t> line_at_a_time(std::FILE* f, const std::string& delimiters, uint32_t a) {
    std::vector<int32_t> out;
    char line[80];
    while (std::fgets(line, sizeof line, f)) {
        size_t k = 0;
        char* save = nullptr;
        const char* d = delimiters.c_str();
        for (char* t = strtok_r(line, d, &save); t && k < a; t = strtok_r(nullptr, d, &save), ++k)
            out.push_back(leading_integer(t));
        for (; k < a; ++k) out.push_back(0);
    }
    return out;
}

}  // namespace kavrel::test
