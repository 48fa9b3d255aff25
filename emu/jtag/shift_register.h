// A fixed-length JTAG shift register: bit 0 is at the TDO end; each shift
// moves every bit one place towards it and takes the TDI bit in at the top.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kavrel::emu {

class ShiftRegister {
public:
    // Parallel load of `length` bits: the low 64 from value, the rest 0.
    void load(size_t length, uint64_t value) {
        bits_.assign(length, 0);
        for (size_t i = 0; i < length && i < 64; ++i) bits_[i] = static_cast<uint8_t>((value >> i) & 1);
        head_ = 0;
    }
    void set(size_t index) {
        if (index < bits_.size()) bits_[(head_ + index) % bits_.size()] = 1;
    }
    bool out() const { return !bits_.empty() && bits_[head_]; }
    // Returns the bit that left at the TDO end.
    bool shift(bool in) {
        if (bits_.empty()) return in;
        const bool leaving = bits_[head_];
        bits_[head_] = in;
        head_ = (head_ + 1) % bits_.size();
        return leaving;
    }
    // The low 64 bits as they stand.
    uint64_t value() const {
        uint64_t v = 0;
        for (size_t i = 0; i < bits_.size() && i < 64; ++i)
            v |= static_cast<uint64_t>(bits_[(head_ + i) % bits_.size()]) << i;
        return v;
    }

private:
    std::vector<uint8_t> bits_;
    size_t head_ = 0;
};

}  // namespace kavrel::emu
