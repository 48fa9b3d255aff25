// The virtual JTAG chain on port D of an earlier board at pin level, driven
// by hand through the virtual ports, independent of the board library: the
// TAP controller, the FPGA's registers and instructions, programming and
// start-up, the done bit, and the settings that break the chain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "kavrel/emu.h"
#include "support/virtual_port.h"

namespace {

using Bits = std::vector<int>;

constexpr int kPortD = 3;
constexpr uint8_t kTck = 0x01, kTdi = 0x02, kTdo = 0x04, kTms = 0x08;
constexpr uint32_t kBypass = 0x3FF, kIdcode = 0x006, kProgram = 0x002, kStartup = 0x003, kCheckStatus = 0x004;
constexpr size_t kLeadIn = 17408;
constexpr size_t kStatusBits = 2331;
constexpr size_t kDoneBit = 1348;

Bits bits_of(uint64_t value, size_t n) {
    Bits out(n);
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<int>((value >> i) & 1);
    return out;
}

uint64_t value_of(const Bits& bits) {
    uint64_t v = 0;
    for (size_t i = 0; i < bits.size() && i < 64; ++i) v |= static_cast<uint64_t>(bits[i]) << i;
    return v;
}

// A host that walks the TAP from RUN-TEST/IDLE and back.
class JtagPins : public kavrel::test::VirtualPortTest {
protected:
    void SetUp() override {
        VirtualPortTest::SetUp();
        plug_and_open("EA10JTAG", 0, kPortD, 1);
        idle();
    }

    void clock(int tms, int tdi = 0) {
        const auto low = static_cast<uint8_t>((tms ? kTms : 0) | (tdi ? kTdi : 0));
        write({low, static_cast<uint8_t>(low | kTck), low});
    }
    void clocks(std::initializer_list<int> tms) {
        for (int t : tms) clock(t);
    }
    int tdo() { return (pins() & kTdo) ? 1 : 0; }
    // Test-logic reset, then RUN-TEST/IDLE.
    void idle() {
        clocks({1, 1, 1, 1, 1, 0});
    }
    // From SHIFT_xR: each bit read at TDO, then clocked in; the last with
    // TMS high (to EXIT1), then UPDATE and RUN-TEST/IDLE.
    Bits shift(const Bits& in) {
        Bits out;
        for (size_t i = 0; i < in.size(); ++i) {
            out.push_back(tdo());
            clock(i + 1 == in.size() ? 1 : 0, in[i]);
        }
        clocks({1, 0});
        return out;
    }
    Bits scan_ir(uint32_t instruction, size_t bits = 10) {
        clocks({1, 1, 0, 0});
        return shift(bits_of(instruction, bits));
    }
    Bits scan_dr(const Bits& in) {
        clocks({1, 0, 0});
        return shift(in);
    }
    // Program: the lead-in, then the image's bits least significant first,
    // written in one go without reading TDO.
    void program(const std::vector<uint8_t>& image, size_t extra_bits = 0) {
        scan_ir(kProgram);
        clocks({1, 0, 0});
        std::vector<uint8_t> levels;
        const auto bit = [&](int b, int tms) {
            const auto low = static_cast<uint8_t>((tms ? kTms : 0) | (b ? kTdi : 0));
            levels.insert(levels.end(), {low, static_cast<uint8_t>(low | kTck), low});
        };
        for (size_t i = 0; i < kLeadIn; ++i) bit(1, 0);
        for (uint8_t byte : image)
            for (int k = 0; k < 8; ++k) bit((byte >> k) & 1, 0);
        for (size_t i = 0; i < extra_bits; ++i) bit(1, 0);
        bit(0, 1);  // the clock that leaves SHIFT_DR takes one more
        write(levels);
        clocks({1, 0});
    }
    void start_up(int idle_clocks) {
        scan_ir(kStartup);
        for (int i = 0; i < idle_clocks; ++i) clock(0);
    }
    Bits check_status() {
        scan_ir(kCheckStatus);
        return scan_dr(Bits(kStatusBits, 0));
    }
    int64_t setting(const char* name) { return kavrel::test::setting(board, name); }
    std::vector<uint8_t> image() {
        std::vector<uint8_t> out(kavrel_emu_jtag_image(board, nullptr, 0));
        kavrel_emu_jtag_image(board, out.data(), out.size());
        return out;
    }
};

TEST_F(JtagPins, TheInstructionRegisterCapturesItsTenBitValue) {
    EXPECT_EQ(value_of(scan_ir(kBypass)), 0x155u);
    EXPECT_EQ(value_of(scan_ir(kIdcode)), 0x155u);
}

TEST_F(JtagPins, IdcodeAndBypassSelectTheirRegisters) {
    // After a reset the instruction is IDCODE.
    EXPECT_EQ(value_of(scan_dr(Bits(32, 0))), 0x029310DDu);
    scan_ir(kIdcode);
    EXPECT_EQ(value_of(scan_dr(Bits(32, 0))), 0x029310DDu);
    ASSERT_EQ(kavrel_emu_set(board, "jtag_idcode", 0x129310DD), 0);
    EXPECT_EQ(value_of(scan_dr(Bits(32, 0))), 0x129310DDu);
    // One bypass bit captured as 0, then the bits shifted in come back.
    for (uint32_t instruction : {kBypass, 0x155u}) {
        scan_ir(instruction);
        EXPECT_EQ(scan_dr({1, 0, 1, 1, 0}), (Bits{0, 1, 0, 1, 1})) << instruction;
    }
}

TEST_F(JtagPins, AnExtraBypassDeviceAddsOneBitBehindTheFpga) {
    ASSERT_EQ(kavrel_emu_set(board, "jtag_extra_bypass", 1), 0);
    // The device nearest TDO captures 0x155 too.
    EXPECT_EQ(value_of(scan_ir(kBypass, 20)), 0x155u | 0x155u << 10);
    EXPECT_EQ(scan_dr({1, 0, 1, 1, 0, 0}), (Bits{0, 0, 1, 0, 1, 1}));
}

TEST_F(JtagPins, TdoReadsHighOutsideTheShiftStates) {
    EXPECT_EQ(tdo(), 1);
    clocks({1, 0, 0});  // SHIFT_DR under IDCODE: bit 0 of 0x029310DD is 1
    EXPECT_EQ(tdo(), 1);
    clock(0);  // bit 1 is 0
    EXPECT_EQ(tdo(), 0);
    clocks({1});  // EXIT1_DR
    EXPECT_EQ(tdo(), 1);
}

TEST_F(JtagPins, AProgrammedImageAndStartUpConfigureTheFpgaAndSetTheDoneBit) {
    const std::vector<uint8_t> data{0x01, 0x80, 0xA5, 0x3C, 0xFF, 0x00, 0x7E};
    Bits status = check_status();
    EXPECT_EQ(status[kDoneBit], 0);

    program(data, 5);  // five bits too few for another byte: dropped
    EXPECT_EQ(image(), data);
    EXPECT_EQ(setting("jtag_image_bytes"), 7);
    EXPECT_EQ(setting("jtag_program_bits"), int64_t{kLeadIn} + 8 * 7 + 5 + 1);
    EXPECT_EQ(setting("fpga_configured"), 0);

    start_up(199);
    EXPECT_EQ(setting("fpga_configured"), 0);
    clock(0);  // the 200th cycle in RUN-TEST/IDLE
    EXPECT_EQ(setting("fpga_configured"), 1);

    status = check_status();
    EXPECT_EQ(status[kDoneBit], 1);
    EXPECT_EQ(std::count(status.begin(), status.end(), 1), 1);

    // A new program instruction starts over.
    scan_ir(kProgram);
    EXPECT_EQ(setting("fpga_configured"), 0);
    EXPECT_TRUE(image().empty());
}

TEST_F(JtagPins, StartUpWithoutAnImageOrWithTheFaultSettingLeavesTheFpgaUnconfigured) {
    program({});
    start_up(200);
    EXPECT_EQ(setting("fpga_configured"), 0);

    ASSERT_EQ(kavrel_emu_set(board, "jtag_config_fail", 1), 0);
    program({0x5A});
    start_up(200);
    EXPECT_EQ(setting("fpga_configured"), 0);
    EXPECT_EQ(check_status()[kDoneBit], 0);
    EXPECT_EQ(image(), std::vector<uint8_t>{0x5A});
}

TEST(JtagChainBoards, ARevisionDBoardHasNoChain) {
    kavrel_emu_unplug_all();
    const int board = kavrel_emu_plug("RE10RARa", 1);
    int64_t v = 0;
    EXPECT_EQ(kavrel_emu_get(board, "jtag_idcode", &v), -1);
    EXPECT_EQ(kavrel_emu_jtag_image(board, nullptr, 0), 0u);
    kavrel_emu_unplug_all();
}

}  // namespace
