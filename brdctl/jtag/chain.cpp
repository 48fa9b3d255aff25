/*
 * Builds the list of devices on the JTAG chain, fills its last entry from constant tables, and
 * checks the list against the hardware with instruction and data scans. The lookup has to come
 * after the build and before the scans, because shifts take register lengths from ir_lengths,
 * which the build zeroes. Device n sits nearest TDO, so loops that treat devices separately run
 * from n down to 1.
 */
#include "brdctl/jtag/chain.h"

#include <cstdio>
#include <cstring>
#include <iterator>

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
    // The path below fits only these two states: its leading 0 moves RESET to RUN/IDLE and leaves
    // RUN/IDLE where it is.
    if (s != kTapReset && s != kTapRunIdle) jtag_run_idle(j);
    clock_sequence(j, {0, 1, 1, 0, 0});
}

}  // namespace

bool chain_bypass_matches(uint32_t read, int32_t devices) {
    int32_t zeros = 0;
    while (zeros < devices && ((read >> zeros) & 1u) == 0) ++zeros;
    // With one device, 0x55 comes back as 0xAA: bit 0 is the bypass zero and 0xAA >> 1 is 0x55. A
    // second, unlisted device would give 0x154, which shifts to 0xAA and fails.
    return zeros == devices && read >> devices == kBypassPattern;
}

void build_single_device_chain(JtagState& s, const char* name) {
    s.device_count = 1;
    JtagChainEntry& e = chain_device(s, 1);
    e = JtagChainEntry{};
    e.action = 'P';
    // The entry was just zeroed, so copying at most 22 characters leaves a terminator.
    std::strncpy(e.name, name, kJtagNameSize - 1);
    s.ir_lengths[0] = 0;
}

void jtag_load_instruction(Jtag& j, int32_t device, uint32_t instruction) {
    enter_shift_ir(j);
    // Bits shifted first travel furthest, so device n's go in first. The other devices get BYPASS
    // and add one bit each to later data scans.
    for (int32_t k = j.state.device_count; k >= 1; --k)
        jtag_shift(j, j.state.ir_lengths[k - 1], k == device ? instruction : kJtagBypass, k == 1);
    clock_sequence(j, {1, 1});
}

int32_t jtag_load_instruction_all(Jtag& j, uint32_t instruction) {
    enter_shift_ir(j);
    const int32_t n = j.state.device_count;
    for (int32_t k = 1; k <= n; ++k) {
        const uint32_t read = jtag_shift(j, j.state.ir_lengths[k - 1], instruction, k == n);
        if (read != kJtagIrCapture) {
            std::fprintf(stderr, "Error: JTAG chain broken!\nError: Bits unloaded: 0x%X\n", read);
            return 1;
        }
    }
    // From SHIFT_IR, two ones pass through EXIT1_IR to UPDATE_IR, where the new instructions take
    // effect.
    clock_sequence(j, {1, 1});
    return 0;
}

int32_t jtag_verify_chain(Jtag& j) {
    const int32_t n = j.state.device_count;
    jtag_reset(j);
    if (jtag_load_instruction_all(j, kJtagBypass) != 0) return 1;

    jtag_enter_shift_dr(j);
    // One extra clock per device lets the whole pattern emerge behind the bypass zeros: 9 clocks
    // for one device.
    const uint32_t bypass = jtag_shift(j, static_cast<uint32_t>(n) + kBypassPatternBits, kBypassPattern, false);
    if (!chain_bypass_matches(bypass, n)) {
        std::fprintf(stderr, "Error: JTAG chain broken or #device in chain unmatch!\n");
        return 1;
    }
    std::printf("Info: Detected %d device(s) in chain...\n", n);
    jtag_exit_shift_dr(j);

    jtag_load_instruction_all(j, kJtagIdcode);
    jtag_enter_shift_dr(j);
    bool mismatch = false;
    // Device n's IDCODE comes out first. A mismatch is only recorded, so the remaining devices are
    // still read and reported.
    for (int32_t k = n; k >= 1; --k) {
        const uint32_t id = jtag_shift(j, kIdcodeBits, 0, false);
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
    jtag_exit_shift_dr(j);
    jtag_run_idle(j);
    return mismatch ? 1 : 0;
}

void jtag_lookup_device(Jtag& j) {
    const int32_t n = j.state.device_count;
    JtagChainEntry& e = chain_device(j.state, n);
    const JtagDeviceRow* found = nullptr;
    for (const JtagDeviceRow& row : jtag_device_rows()) {
        if (std::strncmp(row.name, e.name, kJtagNameSize) != 0) continue;
        // configure_chain tests the entry's copy, the shifts read ir_lengths. Both are set before
        // the completeness test, so BYPASS_DEV10 keeps its length of 10 although it ends with
        // action 'B'.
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
    // An unknown name also keeps the length 0 from the build, which makes configure_chain refuse
    // the chain.
    if (!found) {
        e.idcode = e.pin_count = e.done_pin = 0;
        e.action = 'B';
        return;
    }
    const auto families = jtag_families();
    size_t next = 0;  // the first family beyond the row
    while (next < families.size() && families[next].first_row <= found->row) ++next;
    // Row 726 passes ARRIA V at 583 and stops at CYCLONE V at 742: next is 23, the index 22. The
    // first family starts at row 0, so next is at least 1.
    j.state.family_index = static_cast<int32_t>(next) - 1;
    std::printf("Info: family: %s(%d)\n", families[next - 1].name, static_cast<int>(next));
}

namespace {

// Row 191 is the only row without IDCODE, pin count and done pin.
constexpr JtagDeviceRow kRows[] = {
    {0, "EP1K10F256", 0x110100DD, 146, 146, 10},
    {191, "BYPASS_DEV10", 0, 0, 0, 10},
    {583, "5AGTFC7H3F35", 0x02A020DD, 560, 554, 10},
    {726, "5AGZME1E2H29", 0x029310DD, 777, 328, 10},
    {868, "5CSXFC6D6F31", 0x02D020DD, 495, 489, 10},
};

// Entries must ascend by first_row, since the lookup stops at the first larger one.
constexpr JtagFamily kFamilies[] = {
    {"ACEX 1K", 0, 30},
    {"APEX II", 14, 175},
    {"APEX 20K", 24, 175},
    {"APEX 20KC", 35, 175},
    {"APEX 20KE", 47, 175},
    {"FLEX 10KE", 83, 30},
    {"MERCURY", 112, 175},
    {"STRATIX", 114, 175},
    {"CYCLONE", 143, 175},
    {"STRATIX GX", 155, 175},
    {"STRATIX II", 158, 300},
    {"CYCLONE II", 174, 300},
    {"BYPASS DEV", 191, 300},
    {"STRATIX II GX", 192, 300},
    {"CYCLONE III", 198, 3181},
    {"ARRIA GX", 228, 300},
    {"STRATIX III", 239, 4436},
    {"STRATIX IV", 262, 8532},
    {"CYCLONE III LS", 309, 3192},
    {"CYCLONE IV", 319, 8532},
    {"ARRIA II GX", 335, 3192},
    {"STRATIX V", 371, 17408},
    {"ARRIA V", 583, 17408},
    {"CYCLONE V", 742, 17408},
};

constexpr bool rows_ascend_within_table() {
    for (size_t i = 0; i < std::size(kRows); ++i)
        if (kRows[i].row < 0 || kRows[i].row >= kJtagDeviceRows || (i > 0 && kRows[i].row <= kRows[i - 1].row))
            return false;
    return true;
}
static_assert(rows_ascend_within_table());
static_assert(std::size(kFamilies) == 24);

}  // namespace

std::span<const JtagDeviceRow> jtag_device_rows() { return kRows; }
std::span<const JtagFamily> jtag_families() { return kFamilies; }

}  // namespace kavrel::brdctl
