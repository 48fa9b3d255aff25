// The start of an upload: the pattern's size in DDR, its chunk plan, the
// trigger control and the DDR read controller; and the checks every upload
// call makes against that plan.
#pragma once

#include <cstdint>

#include "brdctl/core/context.h"
#include "brdctl/dac/dac_state.h"
#include "kavrel/brdctl.h"

namespace kavrel::brdctl {

inline constexpr uint64_t kPatternLimitWords = uint64_t{1} << 31;
// The limit of 2^31 words in units of 1024 words.
inline constexpr int32_t kPatternTooLarge = KAVREL_TOO_LARGE | (1 << 21);

// KAVREL72BrdCtrl_Start_DDR_to_DAC on the current board.
[[nodiscard]] int32_t start_ddr_to_dac(Context& ctx, uint32_t samples);

// KAVREL_UPLOAD_ORDER unless an upload is open (started and no chunk
// failed), has a chunk left, and its first chunk starts at position 0.
[[nodiscard]] int32_t check_upload_order(const BoardRecord& record, const DacState& dac);

// Words of the plan's chunk `index` (1-based), and of the chunk the
// record's chunk index names.
uint32_t chunk_words(const BoardRecord& record, uint32_t index);
uint32_t current_chunk_words(const BoardRecord& record);

}  // namespace kavrel::brdctl
