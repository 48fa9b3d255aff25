// Shared by the fuzz targets: cutting one input into texts, and a check
// that stops the run (libFuzzer keeps the input) when an invariant breaks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace kavrel::fuzz {

inline std::string_view as_text(const uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The part before the first zero byte and the part after it, each ending
// at its own first zero byte, as a C caller's two texts would.
struct TwoTexts {
    std::string first;
    std::string second;
};

inline TwoTexts two_texts(const uint8_t* data, std::size_t size) {
    const std::string_view all = as_text(data, size);
    const std::size_t cut = all.find('\0');
    if (cut == std::string_view::npos) return {std::string(all), {}};
    const std::string_view rest = all.substr(cut + 1);
    return {std::string(all.substr(0, cut)), std::string(rest.substr(0, rest.find('\0')))};
}

inline void check(bool invariant) {
    if (!invariant) std::abort();
}

}  // namespace kavrel::fuzz
