// The FPGA's register file as the host's bus sees it. Registers are 32 bits
// at byte addresses, transferred most significant byte first; models give
// them meaning and claim windows.
#pragma once

#include <cstdint>
#include <span>
#include <unordered_map>

namespace kavrel::emu {

class Board;

class Fpga {
public:
    explicit Fpga(Board& board) : board_(board) {}

    // A bus write of data.size() bytes at `address`. Up to 4 bytes set the
    // register's most significant bytes; longer blocks fill consecutive
    // registers, unless a model claims the address as a window.
    void write(uint32_t address, std::span<const uint8_t> data);
    void read(uint32_t address, std::span<uint8_t> out);

    // Register file access for models and tests: no hooks run.
    uint32_t reg(uint32_t address) const;
    void set_reg(uint32_t address, uint32_t value) { regs_[address] = value; }

    // 1 once a complete image was loaded (by FX3 download or by JTAG).
    int64_t configured = 0;

private:
    void write_register(uint32_t address, std::span<const uint8_t> bytes);
    void read_register(uint32_t address, std::span<uint8_t> bytes);

    Board& board_;
    std::unordered_map<uint32_t, uint32_t> regs_;
};

}  // namespace kavrel::emu
