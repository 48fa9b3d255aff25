// One upload chunk to the board: through the pattern register window when
// the firmware information reads exactly 3 or 7, otherwise in one bulk
// transfer.
#pragma once

#include <cstdint>
#include <span>

#include "brdctl/dac/dac_state.h"

namespace kavrel::brdctl {

// 0; the read's status when the firmware information cannot be read (the
// path is then unknown and nothing is sent); 1 when a window segment
// failed; or the bulk transfer's status. At most kUploadChunkBytes bytes.
int32_t send_chunk(DacState& dac, std::span<const uint8_t> chunk);

}  // namespace kavrel::brdctl
