#include "brdctl/core/fx3_serial_match.h"

#include <cstring>
#include <string>

namespace kavrel::brdctl {

namespace {

constexpr size_t kComparedChars = 8;

// Local until the shared blank remover of the parameter lists is in place.
std::string without_blanks(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != ' ') out += c;
    return out;
}

}  // namespace

int32_t match_fx3_serial(std::string_view serial_list, int32_t count, const char* requested) {
    size_t start = 0;
    for (int32_t i = 0; i < count && start < serial_list.size(); ++i) {
        size_t end = serial_list.find(',', start);
        if (end == std::string_view::npos) end = serial_list.size();
        const std::string entry = without_blanks(serial_list.substr(start, end - start));
        start = end + 1;
        if (!entry.empty() && std::strncmp(requested, entry.c_str(), kComparedChars) == 0) return i;
    }
    return -1;
}

}  // namespace kavrel::brdctl
