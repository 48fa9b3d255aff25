#include "brdctl/core/registers.h"

#include "kavrel/brdctl.h"
#include "kavrel/hostlink.h"

namespace kavrel::brdctl {

namespace {
bool valid_count(int32_t n) { return n >= 1 && n <= kRegisterBytes; }
}  // namespace

int32_t read_register(uint32_t address, uint32_t& value, int32_t byte_count) {
    if (!valid_count(byte_count)) return KAVREL_BEYOND_LIMITS;
    uint8_t bytes[kRegisterBytes] = {};
    const int32_t status = Read_U32_register(address, bytes, static_cast<uint32_t>(byte_count));
    value = static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
            static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
    return status;
}

int32_t write_register(uint32_t address, uint32_t value, int32_t byte_count) {
    if (!valid_count(byte_count)) return KAVREL_BEYOND_LIMITS;
    uint8_t bytes[kRegisterBytes];
    put_register_value(value, bytes);
    return Write_U32_register(address, bytes, static_cast<uint32_t>(byte_count));
}

int32_t read_block(uint32_t address, std::span<uint8_t> out) {
    return Read_U32_register(address, out.data(), static_cast<uint32_t>(out.size()));
}

int32_t write_block(uint32_t address, std::span<const uint8_t> data) {
    return Write_U32_register(address, data.data(), static_cast<uint32_t>(data.size()));
}

}  // namespace kavrel::brdctl
