// A synthetic eye per logical transceiver channel, as the eye monitor sees
// it: open (no errors) inside a lens around the centre phase, with an error
// count that grows with the distance outside it. The pattern checker and the
// BERB engine measure their points here.
#pragma once

#include <cstdint>

#include "emu/core/model.h"

namespace kavrel::emu {

struct PointCounts {
    uint64_t errors;
    uint64_t bits;
};

class SyntheticEyes final : public Model {
public:
    static constexpr uint32_t kChannels = 32;
    static constexpr uint32_t kPhases = 32;
    static constexpr uint32_t kSteps = 64;  // of each half

    explicit SyntheticEyes(Board& board);

    bool has_eye(uint32_t channel) const { return channel < kChannels; }
    uint32_t centre_phase(uint32_t channel) const;
    // False at the phases the channel's no-result mask names.
    bool gives_result(uint32_t channel, uint32_t phase) const;
    // One point: phase 0..31, step 0..63 above (upper half) or below the
    // centre line. Step 0 is the centre line in both halves.
    PointCounts measure(uint32_t channel, uint32_t phase, uint32_t step, bool lower_half) const;

private:
    struct Eye {
        int64_t centre_phase;
        int64_t width;         // open phases on the centre line
        int64_t height;        // open steps of the upper half at the centre phase, step 0 included
        int64_t lower_height;  // the same for the lower half
        int64_t no_result_phases;
    };
    Eye eyes_[kChannels];
    int64_t bits_per_point_ = 0;
};

}  // namespace kavrel::emu
