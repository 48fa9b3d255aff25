#include "support/link_model.h"

#include <algorithm>

namespace kavrel::bench {

int32_t LinkModelChunks::start_fetch(std::span<uint8_t> raw) {
    const auto duration = std::chrono::duration<double>(static_cast<double>(raw.size()) / rate_);
    free_at_ = std::max(Clock::now(), free_at_) + std::chrono::duration_cast<Clock::duration>(duration);
    return 0;
}

int32_t LinkModelChunks::finish_fetch() {
    while (Clock::now() < free_at_) {
    }
    return 0;
}

}  // namespace kavrel::bench
