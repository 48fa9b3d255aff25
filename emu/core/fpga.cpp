/*
 * Offers a bus transfer to the models in order, and if none claims it as a window, cuts it into
 * 4-byte registers kept in a sparse map. A register write tells every model after the value is
 * stored; a register read lets every model refresh the value before it is sent.
 */
#include "emu/core/fpga.h"

#include <algorithm>

#include "emu/core/board.h"
#include "emu/core/bytes.h"

namespace kavrel::emu {

uint32_t Fpga::reg(uint32_t address) const {
    auto it = regs_.find(address);
    return it == regs_.end() ? 0 : it->second;
}

void Fpga::write(uint32_t address, std::span<const uint8_t> data) {
    for (const auto& m : board_.models())
        if (m->window_write(address, data)) return;
    for (size_t offset = 0; offset < data.size(); offset += 4) {
        // A 6-byte block at 0x10 fills the register at 0x10 and the top two bytes of the one at
        // 0x14.
        const size_t n = std::min<size_t>(4, data.size() - offset);
        write_register(address + static_cast<uint32_t>(offset), data.subspan(offset, n));
    }
}

void Fpga::read(uint32_t address, std::span<uint8_t> out) {
    for (const auto& m : board_.models())
        if (m->window_read(address, out)) return;
    for (size_t offset = 0; offset < out.size(); offset += 4) {
        const size_t n = std::min<size_t>(4, out.size() - offset);
        read_register(address + static_cast<uint32_t>(offset), out.subspan(offset, n));
    }
}

void Fpga::write_register(uint32_t address, std::span<const uint8_t> bytes) {
    // Starts from the stored value so that a short write keeps the low bytes: 0xAB alone over
    // 0x11223344 gives 0xAB223344.
    uint32_t value = reg(address);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const unsigned shift = 24 - 8 * static_cast<unsigned>(i);
        value = (value & ~(0xFFu << shift)) | (static_cast<uint32_t>(bytes[i]) << shift);
    }
    regs_[address] = value;
    for (const auto& m : board_.models()) m->register_written(address, value);
}

void Fpga::read_register(uint32_t address, std::span<uint8_t> bytes) {
    for (const auto& m : board_.models()) m->register_reading(address);
    store_be32(reg(address), bytes);
}

}  // namespace kavrel::emu
