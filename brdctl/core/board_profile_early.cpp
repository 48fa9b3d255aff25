// The earlier board: fewer keys, shorter DAC lists, no bit packing, a DDR
// of 2^29 words (2^28 in transceiver mode) and smaller chunks.
#include "brdctl/core/board_profile.h"

namespace kavrel::brdctl {

namespace {

constexpr BoardProfile kEarlier{
    .key_set = kEarlierKeys,
    .adc_lists = {999, 999},
    .dac_lists = {999, 999},
    .packs_bits = false,
    .ddr_words = uint64_t{1} << 29,
    .ddr_words_transceiver = uint64_t{1} << 28,
    .staged_words_per_call = 32000,
    .upload_chunk_words = 32000,
};

}  // namespace

const BoardProfile& board_profile() { return kEarlier; }

}  // namespace kavrel::brdctl
