// The eye scans' report files as text, for the tests of both board builds.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "support/temp_file.h"

namespace kavrel::test {

inline std::string text_of(const std::string& path) {
    const auto bytes = read_file(path);
    return {bytes.begin(), bytes.end()};
}

// The lines without their line ends; a last line without one counts too.
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace kavrel::test
