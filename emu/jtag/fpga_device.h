// The board's FPGA as a JTAG chain device: 10-bit instruction register
// capturing 0x155; BYPASS (0x3FF and every instruction it does not know),
// IDCODE 0x006, program 0x002, start-up 0x003 and check status 0x004.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "emu/core/fpga.h"
#include "emu/jtag/bypass_device.h"
#include "emu/jtag/chain_device.h"
#include "emu/jtag/shift_register.h"

namespace kavrel::emu {

// The device's settings, owned by the model that binds them.
struct FpgaJtagSettings {
    int64_t idcode = 0;
    int64_t config_fail = 0;
};

class FpgaJtagDevice final : public ChainDevice {
public:
    static constexpr uint32_t kIdcode = 0x006;
    static constexpr uint32_t kProgram = 0x002;
    static constexpr uint32_t kStartup = 0x003;
    static constexpr uint32_t kCheckStatus = 0x004;
    // Clocks the device takes before the image's first bit.
    static constexpr uint64_t kLeadInBits = 17408;
    // Check status shows the boundary-scan cells: three for each of 777
    // pins, the configuration-done pin 328 putting its bit at 1348 from
    // the TDO end.
    static constexpr size_t kPins = 777;
    static constexpr size_t kDonePin = 328;
    static constexpr size_t kStatusBits = 3 * kPins;
    static constexpr size_t kDoneBit = 3 * (kPins - kDonePin) + 1;
    // TCK cycles in RUN-TEST/IDLE that start-up needs.
    static constexpr int kStartupClocks = 200;

    FpgaJtagDevice(Fpga& fpga, const FpgaJtagSettings& settings);

    void test_logic_reset() override;
    void capture_ir() override { ir_.load(kJtagIrBits, kJtagIrCapture); }
    void capture_dr() override;
    bool shift(bool ir, bool in) override;
    bool out(bool ir) const override;
    void update_ir() override;
    void idle_clock() override;

    // The image of the last program instruction: the bits after the
    // lead-in, eight at a time, least significant first.
    const std::vector<uint8_t>& image() const { return image_; }
    uint32_t image_checksum() const;
    // Bits shifted in under the last program instruction, lead-in included.
    uint64_t program_bits() const { return program_bits_; }

private:
    void record(bool bit);

    Fpga& fpga_;
    const FpgaJtagSettings& settings_;
    uint32_t instruction_ = kIdcode;
    ShiftRegister ir_;
    ShiftRegister dr_;
    uint64_t program_bits_ = 0;
    uint8_t partial_ = 0;
    int partial_bits_ = 0;
    std::vector<uint8_t> image_;
    int startup_clocks_ = 0;
};

}  // namespace kavrel::emu
