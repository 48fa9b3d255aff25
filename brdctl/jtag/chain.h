// The chain list and its checks: instruction loads, the bypass and IDCODE
// scans, and the device-table lookup of a chain entry.
#pragma once

#include <cstdint>

#include "brdctl/jtag/pins.h"
#include "brdctl/jtag/jtag_state.h"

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

void JTAG_Load_Instruction(Jtag& j, int32_t device, uint32_t instruction);
// 0, or 1 when a device's capture value is wrong (the TAP stays in SHIFT_IR).
int32_t JTAG_Load_Instruction_All(Jtag& j, uint32_t instruction);
// 0, or 1 when the bypass bits or an IDCODE do not match the chain list.
int32_t JTAG_Verify_Chain(Jtag& j);
// Fills the last chain entry from the device table and sets the family.
void JTAG_Lookup_Device(Jtag& j);

}  // namespace kavrel::brdctl
