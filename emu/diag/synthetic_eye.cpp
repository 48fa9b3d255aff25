/*
 * Computes error and bit counts for points of an eye whose shape comes from per-channel settings.
 * The settings are bound to the fields, and measure() works from the fields on each call, keeping
 * no result between calls. It takes a point's distance outside the open area along phase and step,
 * and turns the larger of the two into an error count.
 */
#include "emu/diag/synthetic_eye.h"

#include <algorithm>
#include <string>

#include "emu/core/board.h"
#include "emu/core/revision_models.h"

namespace kavrel::emu {

namespace {

constexpr int64_t kDefaultCentre = 16;
constexpr int64_t kDefaultWidth = 12;
constexpr int64_t kDefaultHeight = 24;
constexpr int64_t kDefaultBitsPerPoint = int64_t{1} << 36;  // exercises both count words

// The remainder of a negative number is negative in C++, hence the second step: -3 gives -3 + 32 =
// 29.
int64_t wrap_phase(int64_t phase) {
    const int64_t n = SyntheticEyes::kPhases;
    return (phase % n + n) % n;
}

}  // namespace

KAVREL_EMU_MODEL(41, make_model<SyntheticEyes>);

SyntheticEyes::SyntheticEyes(Board& board) {
    auto& s = board.settings;
    for (uint32_t c = 0; c < kChannels; ++c) {
        const std::string eye = "eye" + std::to_string(c) + "_";
        s.bind(eye + "centre_phase", &eyes_[c].centre_phase, kDefaultCentre);
        s.bind(eye + "width", &eyes_[c].width, kDefaultWidth);
        s.bind(eye + "height", &eyes_[c].height, kDefaultHeight);
        s.bind(eye + "lower_height", &eyes_[c].lower_height, kDefaultHeight);
        s.bind(eye + "no_result_phases", &eyes_[c].no_result_phases, 0);
    }
    s.bind("eye_bits_per_point", &bits_per_point_, kDefaultBitsPerPoint);
}

uint32_t SyntheticEyes::centre_phase(uint32_t channel) const {
    return has_eye(channel) ? static_cast<uint32_t>(wrap_phase(eyes_[channel].centre_phase)) : 0;
}

// The range test on phase also keeps the shift of the mask within its width.
bool SyntheticEyes::gives_result(uint32_t channel, uint32_t phase) const {
    return has_eye(channel) && phase < kPhases && !((eyes_[channel].no_result_phases >> phase) & 1);
}

PointCounts SyntheticEyes::measure(uint32_t channel, uint32_t phase, uint32_t step, bool lower_half) const {
    if (!has_eye(channel)) return {0, 0};
    const Eye& e = eyes_[channel];
    // Step 0 takes the upper height in both halves, so the two agree on the centre line.
    const int64_t height = lower_half && step > 0 ? e.lower_height : e.height;
    const int64_t width = std::clamp<int64_t>(e.width, 0, kPhases);
    const int64_t s = step;

    // The open phases narrow linearly from the full width on the centre line
    // to at least one at the last open step.
    const int64_t step_excess = s < height ? 0 : s - std::max<int64_t>(height, 0) + 1;
    // Division rounds up. With width 12 and height 24, step 0 gives 311 / 24 = 12 and step 23
    // gives 35 / 24 = 1; steps further out keep that last width.
    const int64_t open_width =
        height > 0 ? (width * (height - std::min(s, height - 1)) + height - 1) / height : 0;
    // Signed distance from the centre the short way round, -16..15: phase 31 with centre 0 gives
    // 47 % 32 - 16 = -1.
    const int64_t offset = wrap_phase(static_cast<int64_t>(phase) - e.centre_phase + kPhases / 2) - kPhases / 2;
    // Width 12 spans -6..5. Width 0 gives first 0 and last -1, so no offset counts as open.
    const int64_t first = -(open_width / 2), last = (open_width + 1) / 2 - 1;
    const int64_t phase_excess = offset < first ? first - offset : offset > last ? offset - last : 0;
    const int64_t distance = std::max(phase_excess, step_excess);

    const auto bits = static_cast<uint64_t>(std::max<int64_t>(bits_per_point_, 0));
    if (distance == 0) return {0, bits};
    // One error just outside, sixteen times more per step or phase further out.
    const uint64_t errors = uint64_t{1} << std::min<int64_t>(4 * (distance - 1), 62);
    // Distances 1, 2 and 3 give 1, 16 and 256 errors, capped at half the bits compared.
    return {std::min(errors, bits / 2), bits};
}

}  // namespace kavrel::emu
