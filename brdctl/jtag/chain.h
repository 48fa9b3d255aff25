// The chain list and its checks: instruction loads, the bypass and IDCODE
// scans, and the lookup of a chain entry in the device and family tables
// (constant data).
#pragma once

#include <cstdint>
#include <span>

#include "brdctl/jtag/jtag_state.h"
#include "brdctl/jtag/pins.h"

namespace kavrel::brdctl {

// The 10-bit instructions and the value every device's instruction
// register captures.
inline constexpr uint32_t kJtagBypass = 0x3FF;
inline constexpr uint32_t kJtagIdcode = 0x006;
inline constexpr uint32_t kJtagProgram = 0x002;
inline constexpr uint32_t kJtagStartup = 0x003;
inline constexpr uint32_t kJtagCheckStatus = 0x004;
inline constexpr uint32_t kJtagIrCapture = 0x155;

// Device d of the chain (numbered from 1).
inline JtagChainEntry& chain_device(JtagState& s, int32_t d) { return s.chain[d - 1]; }

// Whether a bypass scan of `devices` devices read their zero bypass bits
// and then the pattern.
bool chain_bypass_matches(uint32_t read, int32_t devices);

// The chain of one device to configure: entry 1, action 'P', that name,
// everything else 0 until the lookup fills it.
void build_single_device_chain(JtagState& s, const char* name);

void jtag_load_instruction(Jtag& j, int32_t device, uint32_t instruction);
// 0, or 1 when a device's capture value is wrong (the TAP stays in SHIFT_IR).
int32_t jtag_load_instruction_all(Jtag& j, uint32_t instruction);
// 0, or 1 when the bypass bits or an IDCODE do not match the chain list.
int32_t jtag_verify_chain(Jtag& j);
// Fills the last chain entry from the device table and sets the family.
void jtag_lookup_device(Jtag& j);

// The full table has 869 rows grouped by family; a lookup that finds
// nothing stands at row 869.
inline constexpr int32_t kJtagDeviceRows = 869;
inline constexpr size_t kJtagFamilyNameSize = 17;

struct JtagDeviceRow {
    int32_t row;  // position in the full table
    char name[kJtagNameSize];
    uint32_t idcode;
    uint32_t pin_count;
    uint32_t done_pin;
    uint32_t ir_length;
};

struct JtagFamily {
    char name[kJtagFamilyNameSize];
    int32_t first_row;  // the family runs up to the next family's first row
    uint32_t lead_in_clocks;
};

// The rows this library keeps, in ascending row order. Each carries its row
// number in the full table, so a scan from row 0 upwards finds the same row
// and family as the full table would; the rows left out are device data of
// parts this library never names, and a name among them finds nothing.
std::span<const JtagDeviceRow> jtag_device_rows();
// All 24 families, in row order.
std::span<const JtagFamily> jtag_families();

}  // namespace kavrel::brdctl
