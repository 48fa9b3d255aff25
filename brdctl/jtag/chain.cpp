#include "brdctl/jtag/chain.h"

#include <cstdio>
#include <cstring>

#include "brdctl/jtag/device_table.h"
#include "brdctl/jtag/jtag_state.h"
#include "brdctl/jtag/tap.h"

namespace kavrel::brdctl {

namespace {

constexpr uint32_t kBypassPattern = 0x55;
constexpr uint32_t kBypassPatternBits = 8;
constexpr uint32_t kIdcodeBits = 32;

// From RESET or RUN/IDLE (anywhere else through RUN/IDLE) to SHIFT_IR.
void enter_shift_ir(Jtag& j) {
    const int32_t s = j.state.tap_state;
    if (s != kTapReset && s != kTapRunIdle) JTAG_Run_Idle(j);
    clock_sequence(j, {0, 1, 1, 0, 0});
}

}  // namespace

bool chain_bypass_matches(uint32_t read, int32_t devices) {
    int32_t zeros = 0;
    while (zeros < devices && ((read >> zeros) & 1u) == 0) ++zeros;
    return zeros == devices && read >> devices == kBypassPattern;
}

void build_single_device_chain(JtagState& s, const char* name) {
    s.device_count = 1;
    JtagChainEntry& e = chain_device(s, 1);
    e = JtagChainEntry{};
    e.action = 'P';
    std::strncpy(e.name, name, kJtagNameSize - 1);
    s.ir_lengths[0] = 0;
}

void JTAG_Load_Instruction(Jtag& j, int32_t device, uint32_t instruction) {
    enter_shift_ir(j);
    for (int32_t k = j.state.device_count; k >= 1; --k)
        JTAG_Shift(j, j.state.ir_lengths[k - 1], k == device ? instruction : kJtagBypass, k == 1);
    clock_sequence(j, {1, 1});
}

int32_t JTAG_Load_Instruction_All(Jtag& j, uint32_t instruction) {
    enter_shift_ir(j);
    const int32_t n = j.state.device_count;
    for (int32_t k = 1; k <= n; ++k) {
        const uint32_t read = JTAG_Shift(j, j.state.ir_lengths[k - 1], instruction, k == n);
        if (read != kJtagIrCapture) {
            std::fprintf(stderr, "Error: JTAG chain broken!\nError: Bits unloaded: 0x%X\n", read);
            return 1;
        }
    }
    clock_sequence(j, {1, 1});
    return 0;
}

int32_t JTAG_Verify_Chain(Jtag& j) {
    const int32_t n = j.state.device_count;
    JTAG_Reset(j);
    if (JTAG_Load_Instruction_All(j, kJtagBypass) != 0) return 1;

    JTAG_Enter_Shift_DR(j);
    const uint32_t bypass = JTAG_Shift(j, static_cast<uint32_t>(n) + kBypassPatternBits, kBypassPattern, false);
    if (!chain_bypass_matches(bypass, n)) {
        std::fprintf(stderr, "Error: JTAG chain broken or #device in chain unmatch!\n");
        return 1;
    }
    std::printf("Info: Detected %d device(s) in chain...\n", n);
    JTAG_Exit_Shift_DR(j);

    JTAG_Load_Instruction_All(j, kJtagIdcode);
    JTAG_Enter_Shift_DR(j);
    bool mismatch = false;
    for (int32_t k = n; k >= 1; --k) {
        const uint32_t id = JTAG_Shift(j, kIdcodeBits, 0, false);
        const uint32_t expected = chain_device(j.state, k).idcode;
        if (expected == 0) {
            std::printf("Info: Dev%d: Non-Altera: 0x%X\n", k, id);
        } else if (expected == id) {
            std::printf("Info: Dev%d: Altera: 0x%X\n", k, id);
        } else {
            std::fprintf(stderr, "Error: Expected 0x%X but detected 0x%X!\n", expected, id);
            mismatch = true;
        }
    }
    JTAG_Exit_Shift_DR(j);
    JTAG_Run_Idle(j);
    return mismatch ? 1 : 0;
}

void JTAG_Lookup_Device(Jtag& j) {
    const int32_t n = j.state.device_count;
    JtagChainEntry& e = chain_device(j.state, n);
    const JtagDeviceRow* found = nullptr;
    for (const JtagDeviceRow& row : jtag_device_rows()) {
        if (std::strncmp(row.name, e.name, kJtagNameSize) != 0) continue;
        e.ir_length = j.state.ir_lengths[n - 1] = row.ir_length;
        if (row.idcode != 0 && row.pin_count != 0 && row.done_pin != 0) {
            e.idcode = row.idcode;
            e.pin_count = row.pin_count;
            e.done_pin = row.done_pin;
            found = &row;
            break;
        }
        std::printf("Warning: Device #%d not supported! Bypassed!\n", n);
    }
    if (!found) {
        e.idcode = e.pin_count = e.done_pin = 0;
        e.action = 'B';
        return;
    }
    const auto families = jtag_families();
    size_t next = 0;  // the first family beyond the row
    while (next < families.size() && families[next].first_row <= found->row) ++next;
    j.state.family_index = static_cast<int32_t>(next) - 1;
    std::printf("Info: family: %s(%d)\n", families[next - 1].name, static_cast<int>(next));
}

}  // namespace kavrel::brdctl
