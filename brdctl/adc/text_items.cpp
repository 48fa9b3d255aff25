/*
 * Cuts a text into views that point into the caller's characters, so the items are valid only as
 * long as that text is.
 */
#include "brdctl/adc/text_items.h"

namespace kavrel::brdctl {

std::vector<std::string_view> split_items(std::string_view text, std::string_view separators) {
    std::vector<std::string_view> items;
    std::size_t pos = text.find_first_not_of(separators);
    while (pos != std::string_view::npos) {
        const std::size_t end = text.find_first_of(separators, pos);
        items.push_back(text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos));
        // When the last item reaches the end of the text, end is npos; a search from there finds
        // nothing and ends the loop.
        pos = text.find_first_not_of(separators, end);
    }
    return items;
}

}  // namespace kavrel::brdctl
