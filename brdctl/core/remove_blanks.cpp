#include "brdctl/core/remove_blanks.h"

namespace kavrel::brdctl {

std::size_t remove_blanks(std::string_view text, char* out) {
    std::size_t length = 0;
    for (const char c : text)  // writing never overtakes reading, so in place is safe
        if (c != ' ') out[length++] = c;
    return length;
}

std::string remove_blanks(std::string_view text) {
    std::string out(text.size(), '\0');
    out.resize(remove_blanks(text, out.data()));
    return out;
}

}  // namespace kavrel::brdctl
