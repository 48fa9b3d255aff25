// Named settings of one virtual board. Models bind their own variables, so a
// model reads its setting as a plain member and tests reach it by name.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace kavrel::emu {

class Settings {
public:
    // A writable setting stored in the model's variable, initialised to `initial`.
    void bind(const std::string& name, int64_t* variable, int64_t initial);
    // A writable setting whose assignment runs `on_set` (which may refuse it).
    void bind(const std::string& name, std::function<int64_t()> read, std::function<bool(int64_t)> on_set);
    // A setting that can only be read (state the board reports).
    void bind_read_only(const std::string& name, std::function<int64_t()> read);

    bool set(std::string_view name, int64_t value);
    std::optional<int64_t> get(std::string_view name) const;

private:
    struct Entry {
        std::function<int64_t()> read;
        std::function<bool(int64_t)> write;  // empty: read-only
    };
    std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace kavrel::emu
