// The FPGA's pattern checker: a start (1 written to 0x800020) measures the
// point the eye monitor of the addressed channel samples now and leaves the
// compared-bit and error counts with the result-ready bit 1.
#include "emu/core/board.h"
#include "emu/core/revision_models.h"
#include "emu/diag/reconfig_controller.h"
#include "emu/diag/synthetic_eye.h"

namespace kavrel::emu {

namespace {

constexpr uint32_t kControl = 0x800020;
constexpr uint32_t kMode = 0x800028;
constexpr uint32_t kBitsLow = 0x80002C, kBitsHigh = 0x800030;
constexpr uint32_t kErrorsLow = 0x800034, kErrorsHigh = 0x800038;
constexpr uint32_t kStart = 0x1, kResultReady = 0x2;
constexpr uint32_t kMeasureMode = 2;

class PatternChecker final : public Model {
public:
    explicit PatternChecker(Board& board) : board_(board) {}

    void register_written(uint32_t address, uint32_t value) override {
        if (address != kControl || !(value & kStart)) return;
        PointCounts counts{0, 0};
        const bool ready = measure(counts);
        board_.fpga.set_reg(kControl, ready ? value | kResultReady : value & ~kResultReady);
        board_.fpga.set_reg(kErrorsLow, static_cast<uint32_t>(counts.errors));
        board_.fpga.set_reg(kErrorsHigh, static_cast<uint32_t>(counts.errors >> 32));
        board_.fpga.set_reg(kBitsLow, static_cast<uint32_t>(counts.bits));
        board_.fpga.set_reg(kBitsHigh, static_cast<uint32_t>(counts.bits >> 32));
    }

private:
    bool measure(PointCounts& counts) const {
        const auto* controller = board_.model<ReconfigController>();
        const auto* eyes = board_.model<SyntheticEyes>();
        if (board_.fpga.reg(kMode) != kMeasureMode) return false;
        const uint32_t channel = controller->eye_monitor_channel();
        const auto eyeq = [&](uint32_t offset) {
            return controller->value_or_zero(KAVREL_EMU_RECONFIG_EYE_MONITOR, channel, offset);
        };
        // With the eye monitor off the checker sees the data's own sampling point.
        const bool monitor_on = eyeq(kEyeControl) != 0;
        const uint32_t phase = monitor_on ? eyeq(kEyePhase) % SyntheticEyes::kPhases : eyes->centre_phase(channel);
        const uint32_t step = monitor_on ? eyeq(kEyeStep) % SyntheticEyes::kSteps : 0;
        const bool lower = monitor_on && (eyeq(kEyeMode) & kEyeLowerHalf);
        if (!eyes->gives_result(channel, phase)) return false;
        counts = eyes->measure(channel, phase, step, lower);
        return true;
    }

    Board& board_;
};

}  // namespace

KAVREL_EMU_MODEL(42, make_revision_d_model<PatternChecker>);

}  // namespace kavrel::emu
