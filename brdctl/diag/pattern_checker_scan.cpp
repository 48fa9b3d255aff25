// The pattern-checker eye scan: every phase and step of both halves of the
// eye, measured one point at a time with the FPGA's pattern checker while
// the eye monitor moves the sampling point.
#include <chrono>
#include <thread>

#include "brdctl/core/context.h"
#include "brdctl/core/exports.h"
#include "brdctl/core/registers.h"
#include "brdctl/diag/diag_state.h"
#include "brdctl/diag/eye_monitor.h"
#include "brdctl/diag/eye_reports.h"

namespace kavrel::brdctl {

namespace {

constexpr uint32_t kCheckerControl = 0x800020;  // write 1: start; read bit 1: result ready
constexpr uint32_t kCheckerMode = 0x800028;
constexpr uint32_t kBitsLow = 0x80002C;
constexpr uint32_t kBitsHigh = 0x800030;
constexpr uint32_t kErrorsLow = 0x800034;
constexpr uint32_t kErrorsHigh = 0x800038;
constexpr uint32_t kUpperHalfMarker = 0x46C000;

constexpr uint32_t kCheckerStart = 1;
constexpr uint32_t kCheckerMeasure = 2;
constexpr uint32_t kResultReady = 0x2;
constexpr uint32_t kEyeMonitorOn = 1;

struct Point {
    bool ready;
    uint64_t errors;
    uint64_t bits;
};

// Register statuses are not examined: a failed read gives zeros.
uint64_t read_counter(uint32_t low_address, uint32_t high_address) {
    uint32_t low = 0, high = 0;
    read_register(low_address, low);
    read_register(high_address, high);
    return uint64_t{high} << 32 | low;
}

Point measure_point(uint32_t channel, int phase, int step, EyeHalf half, int32_t sample_time_ms) {
    eye_monitor_register_write(channel, kEyeStep, static_cast<uint32_t>(step));
    eye_monitor_register_write(channel, kEyePhase, static_cast<uint32_t>(phase));
    write_register(kCheckerMode, kCheckerMeasure);
    write_register(kCheckerControl, kCheckerStart);
    if (half == EyeHalf::upper) write_register(kUpperHalfMarker, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(sample_time_ms));

    uint32_t status = 0;
    read_register(kCheckerControl, status);
    if (!(status & kResultReady)) return {false, 0, 0};
    const uint64_t errors = read_counter(kErrorsLow, kErrorsHigh);
    const uint64_t bits = read_counter(kBitsLow, kBitsHigh);
    return {true, errors, bits};
}

float cell(const Point& point) { return point.ready ? error_ratio(point.errors, point.bits) : kNoResultCell; }

void scan_upper_half(EyeGrids& grids, uint32_t channel, int32_t sample_time_ms) {
    for (int p = 0; p < kEyePhases; ++p)
        for (int s = 0; s < kEyeSteps; ++s) {
            const Point point = measure_point(channel, p, s, EyeHalf::upper, sample_time_ms);
            grids.upper[p][s] = cell(point);
            // The lower half's step 0 is this same centre-line point; it keeps
            // the error count, and a point without result stays closed.
            if (s == 0) grids.lower[p][0] = point.ready ? static_cast<float>(point.errors) : kNoResultCell;
        }
}

void scan_lower_half(EyeGrids& grids, uint32_t channel, int32_t sample_time_ms) {
    for (int p = 0; p < kEyePhases; ++p)
        for (int s = 1; s < kEyeSteps; ++s)
            grids.lower[p][s] = cell(measure_point(channel, p, s, EyeHalf::lower, sample_time_ms));
}

int32_t pattern_checker_scan(DiagState& diag, int32_t logical_channel, int32_t sample_time_ms,
                             const char* report_path) {
    const auto channel = static_cast<uint32_t>(logical_channel);
    eye_monitor_register_write(channel, kEyeControl, kEyeMonitorOn);
    select_eye_half(channel, EyeHalf::upper);
    scan_upper_half(diag.checker_grids, channel, sample_time_ms);
    select_eye_half(channel, EyeHalf::lower);
    scan_lower_half(diag.checker_grids, channel, sample_time_ms);

    const int32_t report = write_plot_report(report_path, diag.checker_grids, logical_channel, sample_time_ms);

    // The eye monitor is switched off even when the report failed.
    select_eye_half(channel, EyeHalf::upper);
    const int32_t status = eye_monitor_register_write(channel, kEyeControl, 0);
    return report != KAVREL_OK ? report : status;
}

}  // namespace

}  // namespace kavrel::brdctl

using namespace kavrel::brdctl;

extern "C" {

int32_t KAVREL72BrdCtrl_pattern_checker_EyeQ(int32_t logical_channel, int32_t sample_time_ms, const char* report_path) {
    if (!report_path) return KAVREL_BEYOND_LIMITS;
    return guarded([&] { return pattern_checker_scan(diag_state(), logical_channel, sample_time_ms, report_path); });
}

}  // extern "C"
