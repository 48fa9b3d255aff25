// The library's own context: the board table, the current board, the FX3
// index, the side-channel select, the current bridge and SPI transport mode
// that board selection sets, the bit-bang buffer and the staging areas that
// DAC uploads, readback and the earlier board share. Every room keeps the
// rest of its state itself (core/library_state.h); reset_library() returns
// all of it to its state at load.
#pragma once

#include <cstddef>
#include <cstdint>

#include "brdctl/core/board_record.h"
#include "brdctl/core/library_state.h"

namespace kavrel::brdctl {

inline constexpr int32_t kNoBoard = -1;
inline constexpr uint32_t kBitbangBufferSize = 655360;

// Two byte areas that the staged DAC uploads fill (even bytes into the first,
// odd bytes into the second) and that the staged readback entry point reads
// as its two port streams. The first is also the raw buffer every chunk of a
// DDR readback lands in, so staged bytes and bulk-read bytes share it.
inline constexpr size_t kStagingAreaBytes = 655360;
inline constexpr size_t kStagingAreas = 2;
using StagingAreas = uint8_t[kStagingAreas][kStagingAreaBytes];

// The board record's port of the earlier board's JTAG chain and data path:
// port D.
inline constexpr int kBridgePort = 3;
inline constexpr int32_t kNoBridge = -1;

// SPI transport modes: 2 is the serial engine (MPSSE), any other value the
// synchronous bit-bang exchange.
inline constexpr int32_t kMpsseTransportMode = 2;
inline constexpr int32_t kBitbangTransportMode = 0;

struct Context {
    BoardRecord boards[kBoardTableSize];
    int32_t current_board = 0;
    int32_t fx3_device_index = 0;
    int32_t side_channel_select = 0;  // 1 asserts select line 1, else select line 0
    // Port D of the selected earlier board (handle and enumeration index);
    // kNoBridge when no board is selected.
    int32_t current_bridge_handle = kNoBridge;
    int32_t current_bridge_index = kNoBridge;
    int32_t spi_transport_mode = kBitbangTransportMode;
    uint8_t bitbang[kBitbangBufferSize];
    alignas(64) StagingAreas staging;

    uint8_t* raw_chunk() { return staging[0]; }

    // The current board's record, or nullptr when no board is current.
    BoardRecord* current() {
        if (current_board < 0 || current_board >= kBoardTableSize) return nullptr;
        return &boards[current_board];
    }
};

inline Context& context() { return library_state<Context>(); }

// What the SPI-bridge path runs on: select line 0 and the transport `mode`.
inline void select_spi_transport(Context& ctx, int32_t mode) {
    ctx.side_channel_select = 0;
    ctx.spi_transport_mode = mode;
}

}  // namespace kavrel::brdctl
