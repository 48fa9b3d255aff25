/*
 * Offers no fast path: preparation reports false for each session, so a caller that checks it
 * delivers another way.
 */
#include "brdctl/adc/fast_delivery.h"

namespace kavrel::brdctl {

bool prepare_fast_delivery(const BoardRecord&, std::span<const int32_t>, const SampleStep&, FastPlan&) { return false; }
uint32_t fast_layout_counts(const FastPlan&, BoardRecord&, size_t, int32_t&) { return 0; }
void fast_deliver(const FastPlan&, std::span<const uint8_t>, const ChunkTargets&) {}

}  // namespace kavrel::brdctl
