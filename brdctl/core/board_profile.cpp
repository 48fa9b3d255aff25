// The revision-D board.
#include "brdctl/core/board_profile.h"

namespace kavrel::brdctl {

namespace {

// 2^31 does not fit a signed 32-bit int, hence the 64-bit operand.
constexpr uint64_t kDdrWords = uint64_t{1} << 31;

constexpr BoardProfile kRevisionD{
    .key_set = kRevisionDKeys,
    .adc_lists = {999, 999},
    .dac_lists = {5999, 2003},
    .packs_bits = true,
    .ddr_words = kDdrWords,
    .ddr_words_transceiver = kDdrWords,
    .staged_words_per_call = 262144,
    .upload_chunk_words = 65536,
};

}  // namespace

// Both DDR limits are equal here, so ddr_limit_words gives the same answer in either mode.
const BoardProfile& board_profile() { return kRevisionD; }

}  // namespace kavrel::brdctl
