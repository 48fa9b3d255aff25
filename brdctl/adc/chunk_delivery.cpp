#include "brdctl/adc/chunk_delivery.h"

#include <algorithm>

namespace kavrel::brdctl {

void deliver_unpacked(const BoardRecord& record, const uint32_t* unpacked, const ChunkTargets& targets, bool wide) {
    const int channels = std::min(record.numberofchannels, kMaxCaptureChannels);
    const uint32_t* block = unpacked;
    for (int c = 0; c < channels; ++c) {
        uint16_t* out = targets.channel[c];
        const uint32_t n = targets.count[c];
        if (wide) {
            for (uint32_t i = 0; i < n; ++i) {
                out[2 * i] = static_cast<uint16_t>(block[i]);
                out[2 * i + 1] = static_cast<uint16_t>(block[i] >> 16);
            }
        } else {
            for (uint32_t i = 0; i < n; ++i) out[i] = static_cast<uint16_t>(block[i]);
        }
        block += record.chunk_channel_samples[c];
    }
}

}  // namespace kavrel::brdctl
