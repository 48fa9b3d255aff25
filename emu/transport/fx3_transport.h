// The virtual boards as the platform layer's virtual backends reach them:
// the FX3 side here; the FTDI side beside it. Boards are named by id;
// every call on a board that is gone fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "emu/fx3/fx3.h"
#include "kavrel/export.h"

namespace kavrel::emu::transport {

// The FX3's bulk endpoints, on either face.
inline constexpr uint8_t kFx3BulkOut = 0x01;
inline constexpr uint8_t kFx3BulkIn = 0x81;

struct Fx3Device {
    int board;
};

// Revision-D boards that are plugged, in plug order.
KAVREL_EXPORT std::vector<Fx3Device> fx3_devices();
KAVREL_EXPORT bool fx3_present(int board);
KAVREL_EXPORT bool fx3_control(int board, const ControlSetup& setup, std::span<uint8_t> data, size_t& transferred);
KAVREL_EXPORT bool fx3_bulk_out(int board, std::span<const uint8_t> data);
KAVREL_EXPORT Fx3::BulkIn fx3_bulk_in(int board, std::span<uint8_t> out);
KAVREL_EXPORT bool fx3_reset(int board);

}  // namespace kavrel::emu::transport
