#include "emu/sidechannel/register_device.h"

namespace kavrel::emu {

namespace {
constexpr uint8_t kReadFlag = 0x80;
}  // namespace

// Zeros during the command; a read answers from the byte at the address on.
uint8_t RegisterDevice::byte_out(size_t index) {
    if (index < kCommandBytes || !read_) return 0;
    return at(address_ + static_cast<uint32_t>(index - kCommandBytes));
}

void RegisterDevice::byte_in(size_t index, uint8_t value) {
    if (index == 0) {
        first_ = value;
    } else if (index == 1) {
        read_ = (first_ & kReadFlag) != 0;
        address_ = static_cast<uint32_t>(first_ & ~kReadFlag) << 8 | value;
    } else if (!read_) {
        at(address_ + static_cast<uint32_t>(index - kCommandBytes)) = value;
    }
}

}  // namespace kavrel::emu
