// Programming one chain device: the program instruction, the lead-in clocks
// of its family and the file's bits (least significant first) through the
// pin-stream buffer; then start-up and the configuration-done check.
#pragma once

#include <cstdint>
#include <cstdio>

#include "brdctl/jtag/pins.h"
#include "brdctl/jtag/jtag_state.h"

namespace kavrel::brdctl {

inline constexpr int kJtagStartupCycles = 200;

void jtag_program_device(Jtag& j, int32_t device, std::FILE* file, uint32_t idcode);
void jtag_stream_file(Jtag& j, std::FILE* file, uint32_t idcode);
void jtag_startup(Jtag& j, int32_t device);
// 0 when the device's configuration-done bit reads 1, otherwise 1.
int32_t jtag_check_status(Jtag& j, int32_t device);

// The lead-in clocks of the current family (TDI = 1, TMS = 0), buffered.
uint32_t lead_in_clocks(const JtagState& s);
void stream_lead_in(Jtag& j, uint32_t clocks);
// Buffers one clock per bit of the next `size` bytes of the file, least
// significant bit first, after dropping its first `skip` bytes. Stops early
// at the first byte that cannot be read. Returns the bytes read.
long stream_file_bits(Jtag& j, std::FILE* file, long size, long skip);

}  // namespace kavrel::brdctl
