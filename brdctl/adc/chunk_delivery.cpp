/*
 * Spreads an unpacked chunk over the channel targets, stepping the source by each channel's full
 * block, so a target taking fewer samples does not shift the next.
 */
#include "brdctl/adc/chunk_delivery.h"

#include <algorithm>

namespace kavrel::brdctl {

void deliver_unpacked(const BoardRecord& record, const uint32_t* unpacked, const ChunkTargets& targets, bool wide) {
    const int channels = std::min(record.numberofchannels, kMaxCaptureChannels);
    const uint32_t* block = unpacked;
    for (int c = 0; c < channels; ++c) {
        split_values(block, targets.count[c], targets.channel[c], wide);
        block += record.chunk_channel_samples[c];
    }
}

}  // namespace kavrel::brdctl
