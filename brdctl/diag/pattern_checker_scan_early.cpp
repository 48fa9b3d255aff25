// The pattern-checker eye scan of the earlier board, which has no checker:
// it waits as long as the scan would take and reports a closed eye.
#include <chrono>
#include <thread>

#include "brdctl/core/context.h"
#include "brdctl/core/exports.h"
#include "brdctl/diag/diag_state.h"
#include "brdctl/diag/eye_reports.h"

namespace kavrel::brdctl {

namespace {

constexpr int64_t kUpperPoints = int64_t{kEyePhases} * kEyeSteps;
constexpr int64_t kLowerPoints = int64_t{kEyePhases} * (kEyeSteps - 1);

void wait_points(int64_t points, int32_t sample_time_ms) {
    if (sample_time_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(points * sample_time_ms));
}

int32_t report_closed_eye(DiagState& diag, int32_t channel, int32_t sample_time_ms, const char* report_path) {
    EyeGrids& grids = diag.checker_grids;
    for (int p = 0; p < kEyePhases; ++p) {
        // Step 0 of the lower half is never measured; it stays open as at load.
        grids.lower[p][0] = kOpenCell;
        for (int s = 0; s < kEyeSteps; ++s) grids.upper[p][s] = kNoResultCell;
        for (int s = 1; s < kEyeSteps; ++s) grids.lower[p][s] = kNoResultCell;
    }
    wait_points(kUpperPoints, sample_time_ms);
    wait_points(kLowerPoints, sample_time_ms);
    return write_plot_report(report_path, grids, channel, sample_time_ms);
}

}  // namespace

}  // namespace kavrel::brdctl

using namespace kavrel::brdctl;

extern "C" int32_t KAVREL72BrdCtrl_pattern_checker_EyeQ(int32_t logical_channel, int32_t sample_time_ms,
                                                        const char* report_path) {
    if (!report_path) return KAVREL_BEYOND_LIMITS;
    return guarded(
        [&] { return report_closed_eye(diag_state(), logical_channel, sample_time_ms, report_path); });
}
