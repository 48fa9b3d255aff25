// Board-record helpers for session tests: a 32-bit field of either
// signedness named by member pointer, and a byte-wise comparison that shows
// a call changed exactly the fields it should (or nothing).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "brdctl/core/board_record.h"

namespace kavrel::test {

class RecordField {
public:
    RecordField(int32_t brdctl::BoardRecord::*field) : signed_(field) {}
    RecordField(uint32_t brdctl::BoardRecord::*field) : unsigned_(field) {}
    uint32_t get(const brdctl::BoardRecord& r) const {
        return signed_ ? static_cast<uint32_t>(r.*signed_) : r.*unsigned_;
    }
    void set(brdctl::BoardRecord& r, uint32_t bits) const {
        if (signed_)
            r.*signed_ = static_cast<int32_t>(bits);
        else
            r.*unsigned_ = bits;
    }

private:
    int32_t brdctl::BoardRecord::*signed_ = nullptr;
    uint32_t brdctl::BoardRecord::*unsigned_ = nullptr;
};

// "" when equal, else where the first difference lies.
inline std::string record_difference(const brdctl::BoardRecord& a, const brdctl::BoardRecord& b) {
    const auto* pa = reinterpret_cast<const unsigned char*>(&a);
    const auto* pb = reinterpret_cast<const unsigned char*>(&b);
    for (std::size_t i = 0; i < sizeof(brdctl::BoardRecord); ++i)
        if (pa[i] != pb[i]) return "records differ from byte offset " + std::to_string(i);
    return "";
}

}  // namespace kavrel::test
