/*
 * Turns pin levels written to a bridge port into TAP activity for the devices on the chain. Each
 * write is compared with the last clock level: a rising edge captures, shifts or counts an idle
 * clock and then moves the controller, while a falling edge applies a new instruction and settles
 * TDO. Data runs from TDI through the FPGA, then the optional bypass device, to TDO, and
 * pins_sensed reports the level left by the last falling edge.
 */
#include "emu/jtag/jtag_chain.h"

#include "emu/bridge/bridge.h"
#include "emu/bridge/port_mode.h"
#include "emu/core/board.h"
#include "emu/core/bytes.h"
#include "emu/core/registry.h"
#include "emu/core/revision_models.h"
#include "kavrel/emu.h"

namespace kavrel::emu {

namespace {

constexpr uint8_t kTck = kPinClock;
constexpr uint8_t kTdi = kPinDataOut;
constexpr uint8_t kTdo = kPinDataIn;
constexpr uint8_t kTms = kPinTms;
constexpr int64_t kIdcode = 0x029310DD;

bool shifting(Tap t) { return t == Tap::ShiftIr || t == Tap::ShiftDr; }

}  // namespace

// After the FTDI bridge whose port it sits behind.
KAVREL_EMU_MODEL(40, make_earlier_board_model<JtagChain>);

JtagChain::JtagChain(Board& board) : fpga_(board.fpga, settings_) {
    auto& s = board.settings;
    s.bind("jtag_idcode", &settings_.idcode, kIdcode);
    s.bind("jtag_extra_bypass", &extra_bypass_, 0);
    s.bind("jtag_config_fail", &settings_.config_fail, 0);
    s.bind_read_only("jtag_image_bytes", [this] { return static_cast<int64_t>(fpga_.image().size()); });
    s.bind_read_only("jtag_program_bits", [this] { return static_cast<int64_t>(fpga_.program_bits()); });
    s.bind_read_only("jtag_image_checksum", [this] { return static_cast<int64_t>(fpga_.image_checksum()); });
    if (Bridge* bridge = board.model<Bridge>()) bridge->port(Bridge::kPortD)->attach(this);
}

template <class F>
void JtagChain::each_device(F&& action) {
    // Order matters: the FPGA sits nearest TDI, and last_device must name whichever device comes
    // last here, or TDO would show the wrong register.
    action(static_cast<ChainDevice&>(fpga_));
    if (extra_bypass_) action(static_cast<ChainDevice&>(extra_));
}

const ChainDevice& JtagChain::last_device() const {
    if (extra_bypass_) return extra_;
    return fpga_;
}

void JtagChain::pins_driven(uint8_t levels) {
    const bool tck = (levels & kTck) != 0;
    // TMS and TDI are taken from the same write that raises TCK. A write that leaves TCK unchanged
    // has no effect, and since tck_ starts high, the first edge seen is a falling one.
    if (tck && !tck_) rising_edge((levels & kTms) != 0, (levels & kTdi) != 0);
    if (!tck && tck_) falling_edge();
    tck_ = tck;
}

// Capture and shift act on the rising edge in their states, then the
// controller moves on.
void JtagChain::rising_edge(bool tms, bool tdi) {
    switch (tap_) {
        case Tap::CaptureIr: each_device([](ChainDevice& d) { d.capture_ir(); }); break;
        case Tap::CaptureDr: each_device([](ChainDevice& d) { d.capture_dr(); }); break;
        case Tap::ShiftIr:
        case Tap::ShiftDr: {
            bool bit = tdi;
            const bool ir = tap_ == Tap::ShiftIr;
            // The bit leaving one device enters the next within the same clock. With the bypass
            // device present, data from the FPGA therefore reaches TDO one clock later, and
            // instruction bits ten clocks later.
            each_device([&](ChainDevice& d) { bit = d.shift(ir, bit); });
            break;
        }
        case Tap::RunTestIdle: each_device([](ChainDevice& d) { d.idle_clock(); }); break;
        default: break;
    }
    // The action above used the state before this edge. The clock that enters a shift state moves
    // no data, while the one that leaves it with TMS high still shifts the last bit.
    tap_ = tap_after(tap_, tms);
    if (tap_ == Tap::TestLogicReset) each_device([](ChainDevice& d) { d.test_logic_reset(); });
}

// Update acts on the falling edge; TDO changes on it and is driven only in
// the shift states (the line reads high otherwise).
void JtagChain::falling_edge() {
    // The controller has already moved, so an instruction takes effect on the falling edge of the
    // same pulse that entered UpdateIr.
    if (tap_ == Tap::UpdateIr) each_device([](ChainDevice& d) { d.update_ir(); });
    tdo_ = shifting(tap_) ? last_device().out(tap_ == Tap::ShiftIr) : true;
}

uint8_t JtagChain::pins_sensed() const { return tdo_ ? 0xFF : static_cast<uint8_t>(~kTdo); }

}  // namespace kavrel::emu

// The C API of the chain (kavrel/emu.h).
extern "C" size_t kavrel_emu_jtag_image(int32_t board, uint8_t* out, size_t capacity) {
    // Taken before the lookup and held until the copy is done; an unknown board or one without a
    // chain gives 0.
    const auto lock = kavrel::emu::lock_boards();
    kavrel::emu::Board* b = kavrel::emu::find(board);
    const kavrel::emu::JtagChain* chain = b ? b->model<kavrel::emu::JtagChain>() : nullptr;
    return chain ? kavrel::emu::copy_out(chain->fpga().image(), out, capacity) : 0;
}
