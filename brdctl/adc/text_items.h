// Splitting of value texts into items: every character of `separators`
// separates, and runs of separators form one separator, so no item is empty.
#pragma once

#include <string_view>
#include <vector>

namespace kavrel::brdctl {

std::vector<std::string_view> split_items(std::string_view text, std::string_view separators);

}  // namespace kavrel::brdctl
