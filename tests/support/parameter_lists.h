// The host's two parallel parameter lists, built from (name, value) pairs
// and held in writable storage, as the session functions take them; and
// long values made of repeated items.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace kavrel::test {

struct ParameterLists {
    std::string names;
    std::string values;

    ParameterLists() = default;
    ParameterLists(std::initializer_list<std::pair<std::string_view, std::string_view>> pairs) {
        for (const auto& [name, value] : pairs) add(name, value);
    }
    ParameterLists& add(std::string_view name, std::string_view value) {
        if (!names.empty()) names += '\n';
        if (!values.empty()) values += '\n';
        names += name;
        values += value;
        return *this;
    }
};

// `times` copies of `item` joined by `separator`, for long values.
inline std::string repeated(const std::string& item, int times, const std::string& separator = ",") {
    std::string out;
    for (int i = 0; i < times; ++i) out += (i ? separator : "") + item;
    return out;
}

}  // namespace kavrel::test
