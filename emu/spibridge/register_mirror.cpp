/*
 * Passes bus accesses on to the FPGA register file in units of four-byte registers. An access that
 * starts and ends on register boundaries goes through in one call. Others are cut up by
 * by_register, and each piece moves a whole register through a small buffer, from or into which
 * only the touched lanes are copied.
 */
#include "emu/spibridge/register_mirror.h"

#include <algorithm>
#include <array>

#include "emu/core/bytes.h"

namespace kavrel::emu {

namespace {

constexpr uint32_t kRegisterBytes = 4;

bool whole_registers(uint32_t offset, size_t length) {
    return offset % kRegisterBytes == 0 && length % kRegisterBytes == 0;
}

// Calls piece(register address, first byte lane, position in the access,
// length) for each register the access touches.
template <class Piece>
void by_register(uint32_t offset, size_t length, Piece&& piece) {
    for (size_t done = 0; done < length;) {
        const uint32_t at = offset + static_cast<uint32_t>(done);
        const uint32_t lane = at % kRegisterBytes;
        // Offset 6 with length 5 gives register 4 from lane 2 for 2 bytes, then register 8 from
        // lane 0 for 3.
        const size_t n = std::min<size_t>(kRegisterBytes - lane, length - done);
        piece(at - lane, lane, done, n);
        done += n;
    }
}

}  // namespace

void RegisterMirror::read(uint32_t offset, std::span<uint8_t> out) {
    if (whole_registers(offset, out.size())) {
        fpga_.read(offset, out);
        return;
    }
    by_register(offset, out.size(), [&](uint32_t reg, uint32_t lane, size_t pos, size_t n) {
        std::array<uint8_t, kRegisterBytes> bytes{};
        fpga_.read(reg, bytes);
        std::copy_n(bytes.begin() + lane, n, out.begin() + static_cast<std::ptrdiff_t>(pos));
    });
}

void RegisterMirror::write(uint32_t offset, std::span<const uint8_t> data) {
    if (whole_registers(offset, data.size())) {
        fpga_.write(offset, data);
        return;
    }
    by_register(offset, data.size(), [&](uint32_t reg, uint32_t lane, size_t pos, size_t n) {
        std::array<uint8_t, kRegisterBytes> bytes{};
        // The present value fills the lanes this write does not cover, since the register goes
        // back whole.
        store_be32(fpga_.reg(reg), bytes);
        std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(pos), n, bytes.begin() + lane);
        fpga_.write(reg, bytes);
    });
}

}  // namespace kavrel::emu
