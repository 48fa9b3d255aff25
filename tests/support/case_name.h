// GoogleTest names for the cases of a table: the case's own description with
// every character but letters and digits turned into an underscore.
#pragma once

#include <cctype>
#include <string>

namespace kavrel::test {

inline std::string case_name(std::string description) {
    for (char& ch : description)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return description;
}

}  // namespace kavrel::test
