// The FPGA's fabric PLL reconfiguration block, the MIF memory the
// transceiver streamer reads from, and the reference-clock counter.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "emu/core/model.h"

namespace kavrel::emu {

class FabricPll final : public Model {
public:
    explicit FabricPll(Board& board);

    bool window_write(uint32_t address, std::span<const uint8_t> data) override;
    bool window_read(uint32_t address, std::span<uint8_t> out) override;
    void register_written(uint32_t address, uint32_t value) override;
    void register_reading(uint32_t address) override;

    // The bytes of the last transfer into the MIF memory, as sent.
    const std::vector<uint8_t>& mif_memory() const { return mif_; }

private:
    Board& board_;
    int64_t lock_after_reads_ = 0;
    int64_t reference_clock_ = 0;
    int64_t starts_ = 0;
    int64_t counter_ = 0;
    int64_t reads_before_lock_ = 0;
    std::vector<uint8_t> mif_;
};

}  // namespace kavrel::emu
