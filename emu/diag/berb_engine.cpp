// The BERB scan engine: started through 0x93C000 with a channel in bits 5..2,
// it walks all 32 phases and 64 steps of the half of that channel's eye the
// eye monitor's mode selects, and leaves one 16-byte record per point in its
// result block at 0x900000 (error count low, high, bit count low, high; each
// word most significant byte first). Its status bit 1 rises after a settable
// number of polls, and the block holds the scan from then on.
#include <array>

#include "emu/core/board.h"
#include "emu/core/bytes.h"
#include "emu/core/revision_models.h"
#include "emu/diag/reconfig_controller.h"
#include "emu/diag/synthetic_eye.h"

namespace kavrel::emu {

namespace {

constexpr uint32_t kControl = 0x93C000;
constexpr uint32_t kDwellLow = 0x93C008, kDwellHigh = 0x93C00C;
constexpr uint32_t kStart = 0x1, kFinished = 0x2;
constexpr uint32_t kSteps = SyntheticEyes::kSteps;
constexpr uint32_t kBlock = 0x900000;
constexpr uint32_t kRecordBytes = 16;
constexpr uint32_t kBlockBytes = SyntheticEyes::kPhases * kSteps * kRecordBytes;
constexpr uint32_t kBerbEnabled = 7;  // eye-monitor control value that feeds the BERB

class BerbEngine final : public Model {
public:
    explicit BerbEngine(Board& board) : board_(board) {
        board.settings.bind("berb_done_after_polls", &done_after_polls_, 0);
    }

    void register_written(uint32_t address, uint32_t value) override {
        if (address != kControl) return;
        board_.fpga.set_reg(kControl, value & ~kFinished);
        if (!(value & kStart)) return;
        // The scan's parameters are taken at the start.
        const auto* controller = board_.model<ReconfigController>();
        channel_ = (value >> 2) & 0xF;
        lower_ = controller->value_or_zero(KAVREL_EMU_RECONFIG_EYE_MONITOR, channel_, kEyeMode) & kEyeLowerHalf;
        enabled_ = controller->value_or_zero(KAVREL_EMU_RECONFIG_EYE_MONITOR, channel_, kEyeControl) == kBerbEnabled;
        dwell_ = static_cast<int64_t>(uint64_t{board_.fpga.reg(kDwellHigh)} << 32 | board_.fpga.reg(kDwellLow));
        running_ = true;
        polls_ = 0;
    }

    void register_reading(uint32_t address) override {
        if (address != kControl || !running_) return;
        if (polls_ < done_after_polls_) {
            ++polls_;
            return;
        }
        finish();
    }

    bool window_read(uint32_t address, std::span<uint8_t> out) override {
        if (address < kBlock || address >= kBlock + kBlockBytes) return false;
        read_padded(block_, address - kBlock, out);
        return true;
    }

private:
    void finish() {
        running_ = false;
        const auto* eyes = board_.model<SyntheticEyes>();
        for (uint32_t p = 0; p < SyntheticEyes::kPhases; ++p)
            for (uint32_t s = 0; s < kSteps; ++s) {
                // Without BERB enabled or without dwell no bit is compared.
                const PointCounts c =
                    enabled_ && dwell_ > 0 ? eyes->measure(channel_, p, s, lower_) : PointCounts{0, 0};
                const auto record = std::span(block_).subspan((p * kSteps + s) * kRecordBytes, kRecordBytes);
                store_be32(static_cast<uint32_t>(c.errors), record.subspan(0, 4));
                store_be32(static_cast<uint32_t>(c.errors >> 32), record.subspan(4, 4));
                store_be32(static_cast<uint32_t>(c.bits), record.subspan(8, 4));
                store_be32(static_cast<uint32_t>(c.bits >> 32), record.subspan(12, 4));
            }
        board_.fpga.set_reg(kControl, board_.fpga.reg(kControl) | kFinished);
    }

    Board& board_;
    std::array<uint8_t, kBlockBytes> block_{};
    int64_t done_after_polls_ = 0;
    int64_t polls_ = 0;
    int64_t dwell_ = 0;
    uint32_t channel_ = 0;
    bool lower_ = false;
    bool enabled_ = false;
    bool running_ = false;
};

}  // namespace

KAVREL_EMU_MODEL(43, make_revision_d_model<BerbEngine>);

}  // namespace kavrel::emu
