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
    // Operations of `kind` counted since the board was plugged, armed or
    // not, so a test can aim a fault at any one of them; 0 for an undeclared kind.
    uint64_t ops(std::string_view kind) const;

private:
    struct Counter {
        uint32_t after = 0;
        uint32_t count = 0;
        uint64_t ops = 0;
    };
    std::map<std::string, Counter, std::less<>> counters_;
};

}  // namespace kavrel::emu
