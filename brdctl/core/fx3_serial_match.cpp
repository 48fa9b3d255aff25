#include "brdctl/core/fx3_serial_match.h"

#include <cstring>
#include <string>

#include "brdctl/core/remove_blanks.h"

namespace kavrel::brdctl {

namespace {
constexpr size_t kComparedChars = 8;
}  // namespace

int32_t match_fx3_serial(std::string_view serial_list, int32_t count, const char* requested) {
    size_t start = 0;
    for (int32_t i = 0; i < count && start < serial_list.size(); ++i) {
        size_t end = serial_list.find(',', start);
        if (end == std::string_view::npos) end = serial_list.size();
        const std::string entry = remove_blanks(serial_list.substr(start, end - start));
        start = end + 1;
        if (!entry.empty() && std::strncmp(requested, entry.c_str(), kComparedChars) == 0) return i;
    }
    return -1;
}

}  // namespace kavrel::brdctl
