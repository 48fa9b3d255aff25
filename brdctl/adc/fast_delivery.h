// The one-pass delivery of common layouts: raw chunk bytes straight into
// the channel targets, bit for bit what unpacking then copying gives.
#pragma once

#include <cstdint>
#include <span>

#include "brdctl/adc/chunk_delivery.h"
#include "brdctl/adc/post_processing.h"
#include "brdctl/core/board_record.h"

namespace kavrel::brdctl {

struct FastPlan {
    int kind = 0;
};

bool prepare_fast_delivery(const BoardRecord& record, std::span<const int32_t> pattern, const SampleStep& step,
                           FastPlan& plan);
uint32_t fast_layout_counts(const FastPlan& plan, BoardRecord& record, size_t words, int32_t& pattern_phase);
void fast_deliver(const FastPlan& plan, std::span<const uint8_t> raw, const ChunkTargets& targets);

}  // namespace kavrel::brdctl
