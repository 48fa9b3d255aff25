/*
 * Models the FPGA's end of a JTAG session: update_ir picks the instruction, which decides what
 * capture_dr loads, where shift sends each bit and whether idle clocks count. To configure, the
 * image is shifted in under the program instruction, then start-up is loaded and clocked in idle,
 * which sets the shared flag that check status reports.
 */
#include "emu/jtag/fpga_device.h"

#include "emu/core/checksum.h"

namespace kavrel::emu {

namespace {
constexpr size_t kIdcodeBits = 32;
constexpr uint32_t kIrMask = (1u << kJtagIrBits) - 1;
}  // namespace

FpgaJtagDevice::FpgaJtagDevice(Fpga& fpga, const FpgaJtagSettings& settings) : fpga_(fpga), settings_(settings) {
    test_logic_reset();
    // The reset reloads only the instruction side, so the data register gets its one bit here;
    // left empty, it would pass TDI straight through with no delay.
    dr_.load(1, 0);
}

void FpgaJtagDevice::test_logic_reset() {
    instruction_ = kIdcode;
    capture_ir();
}

void FpgaJtagDevice::capture_dr() {
    switch (instruction_) {
        case kIdcode: dr_.load(kIdcodeBits, static_cast<uint32_t>(settings_.idcode)); break;
        case kCheckStatus:
            dr_.load(kStatusBits, 0);
            if (fpga_.configured) dr_.set(kDoneBit);
            break;
        case kProgram: break;  // the bits go to the configuration, nothing comes back
        default: dr_.load(1, 0); break;
    }
}

bool FpgaJtagDevice::shift(bool ir, bool in) {
    if (ir) return ir_.shift(in);
    if (instruction_ != kProgram) return dr_.shift(in);
    record(in);
    return false;
}

bool FpgaJtagDevice::out(bool ir) const {
    if (ir) return ir_.out();
    return instruction_ != kProgram && dr_.out();
}

void FpgaJtagDevice::update_ir() {
    instruction_ = static_cast<uint32_t>(ir_.value()) & kIrMask;
    if (instruction_ == kProgram) {
        // A new configuration: the FPGA is no longer configured.
        fpga_.configured = 0;
        image_.clear();
        program_bits_ = 0;
        partial_ = 0;
        partial_bits_ = 0;
    }
    if (instruction_ == kStartup) startup_clocks_ = 0;
}

void FpgaJtagDevice::idle_clock() {
    // Acts on the 200th start-up clock alone; later clocks change nothing until start-up is loaded
    // again.
    if (instruction_ != kStartup || ++startup_clocks_ != kStartupClocks) return;
    if (!image_.empty() && settings_.config_fail == 0) fpga_.configured = 1;
}

void FpgaJtagDevice::record(bool bit) {
    // Counts before testing, so bits 0 to 17407 are dropped and bit 17408 is the image's first.
    // Bits arriving as 1,0,1,0,0,0,0,0 make 0x05; an unfinished byte never reaches image_.
    if (program_bits_++ < kLeadInBits) return;
    partial_ = static_cast<uint8_t>(partial_ | bit << partial_bits_);
    if (++partial_bits_ < 8) return;
    image_.push_back(partial_);
    partial_ = 0;
    partial_bits_ = 0;
}

uint32_t FpgaJtagDevice::image_checksum() const { return fnv1a(kFnvOffset, image_); }

}  // namespace kavrel::emu
