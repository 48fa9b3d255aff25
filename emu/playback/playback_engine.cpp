// The playback engine: playback control (length, repeat, start, and the
// DDR write position's rewind), binary channel mode, trigger control, the
// DDR read controller, stop, and the pattern window through which firmware
// types 3 and 7 take pattern data. Pattern data lands at the DDR write
// position whichever path carries it (bulk OUT appends there too).
#include <vector>

#include "emu/core/board.h"
#include "emu/core/revision_models.h"
#include "emu/fpga/shared_registers.h"

namespace kavrel::emu {

namespace {

constexpr uint32_t kPlaybackControl = 0x20000;
constexpr uint32_t kTriggerControl = 0x20008;
constexpr uint32_t kReadControllerReset = 0x70000;
constexpr uint32_t kWindowFirst = 0x20000000;
// Exclusive end: 8 * 16384 is 0x20000, so the last window address is 0x2001FFFF.
constexpr uint32_t kWindowEnd = kWindowFirst + 8 * 16384;  // eight 16384-byte segments

constexpr uint32_t kStartBit = 1u << 0;
constexpr uint32_t kRepeatBit = 1u << 1;
constexpr uint32_t kRewindBit = 1u << 2;
constexpr uint32_t kTriggerEnable = 0x80;
constexpr uint32_t kSoftwareTriggerBit = 1u << 2;
constexpr uint32_t kMasterSlaveTriggerBit = 1u << 15;
constexpr uint32_t kProgramBit = 1u << 1;

enum State : int64_t { kStopped = 0, kPlayingOnce = 1, kLooping = 2, kWaitingForTrigger = 3 };

// Tracks playback as a small state machine driven by register writes. A start either plays at once
// or waits for a trigger, and software, master/slave and hardware triggers all go through
// fire_with, which acts only while waiting. The last value of each edge-sensitive register is kept
// so that a bit held high does not act twice.
class PlaybackEngine final : public Model {
public:
    explicit PlaybackEngine(Board& board) : board_(board) {
        auto& s = board.settings;
        s.bind_read_only("playback_state", [this] { return int64_t{state_}; });
        // The length sits above four low control bits: a control word of 0x643 gives length 100
        // with start and repeat set.
        s.bind_read_only("playback_length", [this] { return int64_t{control_ >> 4}; });
        s.bind_read_only("playback_starts", [this] { return starts_; });
        s.bind_read_only("ddr_write_position", [this] { return static_cast<int64_t>(board_.ddr.write_position()); });
        s.bind_read_only("read_controller_words", [this] { return read_controller_words_; });
        s.bind(
            "playback_hardware_trigger", [this] { return hardware_trigger_; },
            [this](int64_t v) {
                // The value is kept as a level: 1 releases a playback that is waiting now, and
                // also any later start for as long as it stays 1.
                hardware_trigger_ = v;
                if (v == 1) fire();
                return true;
            });
    }

    void register_written(uint32_t address, uint32_t value) override {
        switch (address) {
        case kPlaybackControl: playback_control(value); break;
        case kTriggerControl: trigger_control(value); break;
        case kReadControllerReset: read_controller_words_ = 0; break;
        case kDdrReadCommand:
            // Must run before read_command_ is replaced, as the rise is judged against the
            // previous command. A length register of 512 gives 1024 words.
            if (rises(read_command_, value, kProgramBit))
                read_controller_words_ = 2 * int64_t{board_.fpga.reg(kDdrReadLength)};
            read_command_ = value;
            break;
        case kOperationControl:
            // control_ keeps its start bit, so after this stop the host has to write the bit low
            // and then high to start again.
            if (value & kOperationStop) state_ = kStopped;
            break;
        default: break;
        }
    }

    // Every 4 window bytes carry 4 bytes of the bulk stream in reverse
    // order, whatever window address is written; a last partial group lands
    // as it is.
    bool window_write(uint32_t address, std::span<const uint8_t> data) override {
        if (address < kWindowFirst || address >= kWindowEnd || !window_firmware()) return false;
        std::vector<uint8_t> stream(data.begin(), data.end());
        // Reads from data and writes to the copy, so no byte is overwritten before use: 1 2 3 4 5
        // 6 becomes 4 3 2 1 5 6.
        for (size_t i = 0; i + 4 <= stream.size(); i += 4)
            for (size_t k = 0; k < 4; ++k) stream[i + k] = data[i + 3 - k];
        board_.ddr.append(stream);
        return true;
    }

private:
    bool window_firmware() const {
        const int64_t type = board_.firmware_type();
        return type == 3 || type == 7;
    }

    void playback_control(uint32_t value) {
        // Independent of the start bit and done first, so one write can rewind and start. A rewind
        // written without the start bit also stops playback.
        if (rises(control_, value, kRewindBit)) board_.ddr.rewind_write_position();
        if (!(value & kStartBit)) {
            state_ = kStopped;
        } else if (rises(control_, value, kStartBit)) {
            ++starts_;
            // Trigger enable is looked at only on the start edge; clearing it later does not
            // release a playback that is already waiting.
            state_ = (board_.fpga.reg(kTriggerControl) & kTriggerEnable) ? kWaitingForTrigger : playing(value);
            // Passes value because control_ still holds the previous word here; fire() would take
            // the repeat bit from that old word.
            if (state_ == kWaitingForTrigger && hardware_trigger_ == 1) fire_with(value);
        }
        control_ = value;
    }

    void trigger_control(uint32_t value) {
        const bool rising_master_slave = rises(trigger_control_, value, kMasterSlaveTriggerBit);
        trigger_control_ = value;
        // The software bit fires on every write that has it set, while the master/slave bit must
        // go from low to high.
        if ((value & kSoftwareTriggerBit) || rising_master_slave) fire();
    }

    static State playing(uint32_t control) { return (control & kRepeatBit) ? kLooping : kPlayingOnce; }
    void fire() { fire_with(control_); }
    void fire_with(uint32_t control) {
        // A trigger that arrives while stopped or already playing is dropped, not remembered for
        // the next start.
        if (state_ == kWaitingForTrigger) state_ = playing(control);
    }

    Board& board_;
    State state_ = kStopped;
    uint32_t control_ = 0;
    uint32_t trigger_control_ = 0;
    uint32_t read_command_ = 0;
    int64_t starts_ = 0;
    int64_t read_controller_words_ = 0;
    int64_t hardware_trigger_ = 0;
};

}  // namespace

KAVREL_EMU_MODEL(25, make_revision_d_model<PlaybackEngine>);

}  // namespace kavrel::emu
