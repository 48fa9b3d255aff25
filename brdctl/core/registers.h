// Register traffic of the revision-D board: the one place that packs
// register values into bytes (most significant first) and that reaches
// memory windows. Every subsystem uses these.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>

namespace kavrel::brdctl {

inline constexpr int32_t kRegisterBytes = 4;

// A register value as it travels: its bytes, most significant first.
inline void put_register_value(uint32_t value, std::span<uint8_t, kRegisterBytes> out) {
    for (int i = 0; i < kRegisterBytes; ++i) out[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// The memory windows carry each 32-bit word with its bytes reversed against
// the bulk byte order. Whole words only; `out` may be in.data() itself.
inline void reverse_word_bytes(std::span<const uint8_t> in, uint8_t* out) {
    for (size_t i = 0; i + kRegisterBytes <= in.size(); i += kRegisterBytes) {
        uint32_t word;
        std::memcpy(&word, in.data() + i, sizeof word);
        word = __builtin_bswap32(word);
        std::memcpy(out + i, &word, sizeof word);
    }
}

// 1 to 4 bytes; other counts get KAVREL_BEYOND_LIMITS without a transfer.
// A read writes the value even when the transfer failed (then from zeros).
[[nodiscard]] int32_t read_register(uint32_t address, uint32_t& value, int32_t byte_count = kRegisterBytes);
[[nodiscard]] int32_t write_register(uint32_t address, uint32_t value, int32_t byte_count = kRegisterBytes);

// Blocks through the same vendor requests, addressed to a window.
[[nodiscard]] int32_t read_block(uint32_t address, std::span<uint8_t> out);
[[nodiscard]] int32_t write_block(uint32_t address, std::span<const uint8_t> data);

// Register writes in order that stop at the first failure: later writes are
// skipped and status() is that failure's status.
class WriteSequence {
public:
    WriteSequence& operator()(uint32_t address, uint32_t value) {
        if (status_ == 0) status_ = write_register(address, value);
        return *this;
    }
    int32_t status() const { return status_; }

private:
    int32_t status_ = 0;
};

struct RegisterValue {
    uint32_t address;
    uint32_t value;
};

// A fixed list of writes, with the same stop at the first failure.
[[nodiscard]] inline int32_t write_sequence(std::initializer_list<RegisterValue> writes) {
    WriteSequence sequence;
    for (const RegisterValue& w : writes) sequence(w.address, w.value);
    return sequence.status();
}

}  // namespace kavrel::brdctl
