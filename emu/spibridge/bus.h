// The FPGA's internal bus as the SPI bridge reaches it: 32-bit byte
// addresses (an access wraps at the top), byte memory that reads 0 until
// written, and regions that models map over it to give addresses meaning
// (the register file mirror; on the earlier board the clock table and the
// BER result block).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

namespace kavrel::emu {

class BusRegion {
public:
    virtual ~BusRegion() = default;
    // `offset` counts from the region's base; an access never leaves the region.
    virtual void read(uint32_t offset, std::span<uint8_t> out) = 0;
    virtual void write(uint32_t offset, std::span<const uint8_t> data) = 0;
};

class Bus {
public:
    // Maps [base, base + size) to the region, which outlives the bus. False
    // (and nothing mapped) when it is empty, passes the top of the address
    // space or overlaps a region already mapped.
    bool map(uint32_t base, uint32_t size, BusRegion& region);

    void read(uint32_t address, std::span<uint8_t> out);
    void write(uint32_t address, std::span<const uint8_t> data);

private:
    static constexpr uint32_t kPageBytes = 4096;
    using Page = std::array<uint8_t, kPageBytes>;

    struct Mapping {
        uint64_t base;
        uint64_t end;
        BusRegion* region;
    };

    // Calls piece(address, position in the access, length, region or null,
    // offset in the region) for each run that lies in one region or in one
    // memory page.
    template <class Piece>
    void split(uint32_t address, size_t length, Piece&& piece) const;

    std::vector<Mapping> mappings_;  // sorted by base
    std::unordered_map<uint32_t, Page> pages_;
};

}  // namespace kavrel::emu
