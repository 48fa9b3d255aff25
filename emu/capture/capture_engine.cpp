// The capture engine: arming by the capture-control register, the three
// trigger sources, the trigger status and capture-complete bits, stop, the
// DDR readout start, and the register window that firmware types 2 and 7
// read captures through. The captured words are the DDR's capture stream.
#include <vector>

#include "emu/core/board.h"
#include "emu/core/revision_models.h"
#include "emu/fpga/shared_registers.h"

namespace kavrel::emu {

namespace {

constexpr uint32_t kCaptureControl = 0x420000;
constexpr uint32_t kTriggerControl = 0x420004;
constexpr uint32_t kWindowFirst = 0x10000000;
constexpr uint32_t kWindowEnd = 0x20000000;

constexpr uint32_t kStartBit = 1u << 0;
constexpr uint32_t kCompleteBit = 1u << 1;
constexpr uint32_t kSizeBits = ~0x1FFu;
constexpr uint32_t kSoftwareTriggerBit = 1u << 2;
constexpr uint32_t kMasterSlaveTriggerBit = 0x400;
constexpr uint32_t kTriggeredStatus = 0x80;
constexpr uint32_t kReadoutStartBit = 1u << 0;

class CaptureEngine final : public Model {
public:
    explicit CaptureEngine(Board& board) : board_(board) {
        auto& s = board.settings;
        s.bind(
            "hardware_trigger", [this] { return hardware_trigger_; },
            [this](int64_t v) {
                hardware_trigger_ = v;
                if (v == 1) fire();
                return true;
            });
        s.bind("software_trigger_ignored", &software_ignored_, 0);
        s.bind("capture_done_after_polls", &done_after_polls_, 0);
        s.bind_read_only("capture_armed", [this] { return int64_t{armed_}; });
        s.bind_read_only("capture_triggered", [this] { return int64_t{triggered_}; });
        s.bind_read_only("capture_size_words", [this] { return int64_t{size_words_}; });
        s.bind_read_only("readout_length", [this] { return int64_t{readout_length_}; });
        s.bind_read_only("readout_starts", [this] { return readout_starts_; });
    }

    void register_written(uint32_t address, uint32_t value) override {
        switch (address) {
        case kCaptureControl: arm(value); break;
        case kTriggerControl: trigger_control(value); break;
        case kOperationControl:
            if (value & kOperationStop) armed_ = triggered_ = false;
            break;
        case kDdrReadLength: readout_length_ = value; break;
        case kDdrReadCommand:
            if (rises(readout_command_, value, kReadoutStartBit)) {
                board_.ddr.rewind_stream();
                ++readout_starts_;
            }
            readout_command_ = value;
            break;
        default: break;
        }
    }

    // Status bits over the last written values; without a capture the
    // registers read as written.
    void register_reading(uint32_t address) override {
        if (address == kCaptureControl) {
            bool complete = false;
            if (armed_ && triggered_) complete = polls_since_trigger_++ >= done_after_polls_;
            const uint32_t status = armed_ ? (capture_control_ & ~kCompleteBit) | (complete ? kCompleteBit : 0)
                                           : capture_control_;
            board_.fpga.set_reg(address, status);
        } else if (address == kTriggerControl) {
            const uint32_t status = (trigger_control_ & ~0xFFu) | kTriggeredStatus;
            board_.fpga.set_reg(address, triggered_ ? status : trigger_control_);
        }
    }

    // The window serves the capture stream: every 4 stream bytes come out in
    // reverse order, whatever window address is read.
    bool window_read(uint32_t address, std::span<uint8_t> out) override {
        if (address < kWindowFirst || address >= kWindowEnd || !window_firmware()) return false;
        std::vector<uint8_t> stream((out.size() + 3) / 4 * 4);  // whole groups of 4 are taken
        board_.ddr.read_stream(stream);
        for (size_t i = 0; i < out.size(); ++i) out[i] = stream[i / 4 * 4 + 3 - i % 4];
        return true;
    }

private:
    bool window_firmware() const {
        const int64_t type = board_.firmware_type();
        return type == 2 || type == 7;
    }

    // A write with a size arms; one without (a zero-length capture) only
    // disarms, and the register then reads as written.
    void arm(uint32_t value) {
        capture_control_ = value;
        size_words_ = value & kSizeBits;
        armed_ = size_words_ != 0;
        triggered_ = false;
        polls_since_trigger_ = 0;
        board_.ddr.rewind_stream();
        if ((value & kStartBit) || hardware_trigger_ == 1) fire();
    }

    void trigger_control(uint32_t value) {
        const bool rising_master_slave = rises(trigger_control_, value, kMasterSlaveTriggerBit);
        trigger_control_ = value;
        if (software_ignored_) return;
        if ((value & kSoftwareTriggerBit) || rising_master_slave) fire();
    }

    void fire() {
        if (!armed_ || triggered_) return;
        triggered_ = true;
        polls_since_trigger_ = 0;
    }

    Board& board_;
    int64_t hardware_trigger_ = 0;
    int64_t software_ignored_ = 0;
    int64_t done_after_polls_ = 0;
    int64_t polls_since_trigger_ = 0;
    int64_t readout_starts_ = 0;
    uint32_t capture_control_ = 0;
    uint32_t trigger_control_ = 0;
    uint32_t readout_command_ = 0;
    uint32_t readout_length_ = 0;
    uint32_t size_words_ = 0;
    bool armed_ = false;
    bool triggered_ = false;
};

}  // namespace

KAVREL_EMU_MODEL(20, make_revision_d_model<CaptureEngine>);

}  // namespace kavrel::emu
