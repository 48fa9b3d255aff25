// State the JTAG engine keeps for the library's lifetime: the last pin byte
// written, the TAP state it believes the chain is in, the pin-stream buffer,
// the chain list and the family of the last device looked up. None of it is
// reset at the start of a configuration; the chain check's first clocks
// bring the real TAP and the model together.
#pragma once

#include <cstddef>
#include <cstdint>

#include "brdctl/core/library_state.h"

namespace kavrel::brdctl {

inline constexpr size_t kJtagStreamSize = 10240;
// The configuration always builds a chain of one device; the list has room
// for a few more so that its loops stay general.
inline constexpr int kJtagChainCapacity = 8;
inline constexpr size_t kJtagNameSize = 23;  // names of at most 22 characters
// Programming-file bytes read per file access while streaming.
inline constexpr size_t kJtagFileChunk = 65536;

struct JtagChainEntry {
    uint32_t idcode;     // 0: not an Altera device (bypass only)
    uint32_t pin_count;  // boundary-scan pins, three cells each
    uint32_t done_pin;   // index of the configuration-done pin
    char action;         // 'P' configure, 'B' leave in bypass
    char name[kJtagNameSize];
    uint32_t ir_length;
};

struct JtagState {
    uint8_t pin_state = 0x0A;  // TDI = 1, TMS = 1, TCK = 0
    int32_t tap_state = 0;     // RESET

    uint8_t stream[kJtagStreamSize];
    uint32_t stream_fill = 0;
    bool stream_pending = false;

    // Devices numbered from 1 in chain order: device d is chain[d - 1].
    JtagChainEntry chain[kJtagChainCapacity];
    int32_t device_count = 0;
    uint32_t ir_lengths[kJtagChainCapacity];  // what the shifting code reads

    int32_t family_index = 0;

    // The first pin write or read that failed (or moved fewer bytes) since
    // the configuration or attempt began: FTDI status or KAVREL_SHORT_WRITE.
    int32_t pin_failure = 0;

    uint8_t file_chunk[kJtagFileChunk];
};

inline JtagState& jtag_state() { return library_state<JtagState>(); }

}  // namespace kavrel::brdctl
