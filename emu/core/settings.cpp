/*
 * Stores each setting as a read and a write callable, so set and get treat a plain variable and a
 * computed value alike. Binding a name again replaces its entry.
 */
#include "emu/core/settings.h"

namespace kavrel::emu {

void Settings::bind(const std::string& name, int64_t* variable, int64_t initial) {
    *variable = initial;
    // Both lambdas hold the pointer, so the variable must live as long as the entry is used.
    entries_[name] = Entry{[variable] { return *variable; },
                           [variable](int64_t v) {
                               *variable = v;
                               return true;
                           }};
}

void Settings::bind(const std::string& name, std::function<int64_t()> read, std::function<bool(int64_t)> on_set) {
    entries_[name] = Entry{std::move(read), std::move(on_set)};
}

void Settings::bind_read_only(const std::string& name, std::function<int64_t()> read) {
    entries_[name] = Entry{std::move(read), {}};
}

bool Settings::set(std::string_view name, int64_t value) {
    auto it = entries_.find(name);
    // False covers an unknown name and a read-only entry; on_set can also refuse the value below.
    if (it == entries_.end() || !it->second.write) return false;
    return it->second.write(value);
}

std::optional<int64_t> Settings::get(std::string_view name) const {
    auto it = entries_.find(name);
    if (it == entries_.end()) return std::nullopt;
    return it->second.read();
}

}  // namespace kavrel::emu
