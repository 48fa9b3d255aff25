// The staged readback entry point (Read_DDR_Data of both builds): no
// transfer from the board; it merges the two staging areas ("ports") into
// words, de-interleaves them, appends them to one file and traces every
// step to the diagnostic log.
#pragma once

#include <cstdint>
#include <span>

#include "brdctl/adc/post_processing.h"
#include "brdctl/core/context.h"

namespace kavrel::brdctl {

struct StagedReadback {
    const char* path = nullptr;
    int32_t cycle_index = 0;
    int32_t cycle_count = 0;
    int32_t* samples = nullptr;  // the de-interleaved values
    std::span<const int32_t> pattern;
    PostProcessing post;
    int32_t* samples_this_call = nullptr;
    uint32_t* running_total = nullptr;
    int32_t* legacy_state = nullptr;
    int32_t* more_cycles = nullptr;
};

// `words_per_call` words (an even count, at most the staging area size)
// come from each call's staging areas.
int32_t read_staged_data(Context& ctx, const StagedReadback& call, uint32_t words_per_call);

}  // namespace kavrel::brdctl
