// The earlier board's clock table on the bus behind its SPI bridge: the
// bytes the host's clock configuration wrote at 0x801100.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "emu/core/model.h"
#include "emu/spibridge/bus.h"

namespace kavrel::emu {

class ClockTable final : public Model, private BusRegion {
public:
    static constexpr uint32_t kBase = 0x801100;
    static constexpr uint32_t kSize = 0x1000;

    explicit ClockTable(Board& board);

    // The table as written: a write at its start replaces it, a write
    // further in lands at its offset.
    const std::vector<uint8_t>& bytes() const { return table_; }

private:
    void read(uint32_t offset, std::span<uint8_t> out) override;
    void write(uint32_t offset, std::span<const uint8_t> data) override;

    std::vector<uint8_t> table_;
};

}  // namespace kavrel::emu
