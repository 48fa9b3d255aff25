// Injected failures: after `after` operations of a kind, the next `count` fail.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace kavrel::emu {

class Faults {
public:
    // Models declare the kinds they honour; arming an undeclared kind fails.
    void declare(const std::string& kind);
    bool arm(std::string_view kind, uint32_t after, uint32_t count);
    // Counts one operation of `kind`; true when it is to fail.
    bool fails(std::string_view kind);

private:
    struct Counter {
        uint32_t after = 0;
        uint32_t count = 0;
    };
    std::map<std::string, Counter, std::less<>> counters_;
};

}  // namespace kavrel::emu
