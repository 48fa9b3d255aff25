// What differs between the two board builds as data: one profile per build,
// defined by the build's own file (board_profile.cpp for revision D,
// board_profile_early.cpp for the earlier board), read by shared sources
// instead of a build switch.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kavrel::brdctl {

// The session keys a board knows: each key table row names the sets it
// belongs to; a board reads the rows of its own set, the rest are unknown.
enum KeySet : uint8_t { kRevisionDKeys = 1, kEarlierKeys = 2, kBothKeySets = 3 };

// What one side of a parameter list can hold.
struct ListLimits {
    std::size_t max_entries;
    std::size_t max_entry_length;  // after blank removal
};

struct BoardProfile {
    KeySet key_set;
    ListLimits adc_lists;
    ListLimits dac_lists;
    // Whether the pattern converter packs bits as the DAC session says; the
    // earlier board has no bit packing, it always interleaves bytes.
    bool packs_bits;
    // DDR words one capture or one pattern may take, outside and in
    // transceiver mode.
    uint64_t ddr_words;
    uint64_t ddr_words_transceiver;
    // Chunk budgets both builds plan with: the words the readback entry
    // point takes from the staging areas per call, and the words of one
    // chunk of a planned pattern upload. (Budgets only one build's paths
    // know stay beside those paths.)
    uint32_t staged_words_per_call;
    uint32_t upload_chunk_words;
};

const BoardProfile& board_profile();

inline uint64_t ddr_limit_words(const BoardProfile& profile, int32_t transceivermode) {
    return transceivermode != 0 ? profile.ddr_words_transceiver : profile.ddr_words;
}

}  // namespace kavrel::brdctl
