// The code-error counters of the eight JESD204B lanes: once started (a
// non-zero write to 0x80000) each lane's count register reads the count its
// setting gives; the total reads their sum, low word at 0x8000C and high word
// at 0x80010. Before the first start they read 0.
#include <string>

#include "emu/core/board.h"
#include "emu/core/revision_models.h"

namespace kavrel::emu {

namespace {

constexpr uint32_t kControl = 0x80000;
constexpr uint32_t kTotalLow = 0x8000C, kTotalHigh = 0x80010;
constexpr uint32_t kLanes = 8;

constexpr uint32_t lane_errors_register(uint32_t lane) { return 0x80104 + 0x100 * lane; }

class CodeErrorCounters final : public Model {
public:
    explicit CodeErrorCounters(Board& board) : board_(board) {
        for (uint32_t i = 0; i < kLanes; ++i)
            board.settings.bind("cer_lane" + std::to_string(i) + "_errors", &lane_errors_[i], 0);
    }

    void register_written(uint32_t address, uint32_t value) override {
        if (address == kControl && value != 0) started_ = true;
    }

    void register_reading(uint32_t address) override {
        uint64_t total = 0;
        for (uint32_t i = 0; i < kLanes; ++i) {
            const uint32_t count = started_ ? static_cast<uint32_t>(lane_errors_[i]) : 0;
            total += count;
            if (address == lane_errors_register(i)) board_.fpga.set_reg(address, count);
        }
        if (address == kTotalLow) board_.fpga.set_reg(address, static_cast<uint32_t>(total));
        if (address == kTotalHigh) board_.fpga.set_reg(address, static_cast<uint32_t>(total >> 32));
    }

private:
    Board& board_;
    int64_t lane_errors_[kLanes] = {};
    bool started_ = false;
};

}  // namespace

KAVREL_EMU_MODEL(45, make_revision_d_model<CodeErrorCounters>);

}  // namespace kavrel::emu
