// An eye scan of one link channel through the board library's two scans,
// with every point kept: phase 0..31 across, voltage step -63..63 up.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cli/common/board_library.h"

namespace kavrel::cli {

inline constexpr int kEyePhases = 32;
inline constexpr int kEyeSteps = 64;                    // 0..63 each half
inline constexpr int kEyeRows = 2 * kEyeSteps - 1;      // steps -63..63

struct EyePoint {
    double ber = 0;       // errors / bits; 1 where the checker gave no result
    uint64_t errors = 0;  // BER scan only
    uint64_t bits = 0;
    bool counted = false; // errors and bits are the engine's counts
};

struct EyeScan {
    // points[row * kEyePhases + phase], row 0 = step -63.
    std::vector<EyePoint> points = std::vector<EyePoint>(kEyeRows * kEyePhases);
    int opening_phases = 0;
    double opening_ui = 0;
    int opening_steps = 0;
    int optimum_phase = 0;

    EyePoint& at(int phase, int step) { return points[static_cast<size_t>(step + kEyeSteps - 1) * kEyePhases + static_cast<size_t>(phase)]; }
    const EyePoint& at(int phase, int step) const {
        return points[static_cast<size_t>(step + kEyeSteps - 1) * kEyePhases + static_cast<size_t>(phase)];
    }
};

enum class EyeMethod { checker, ber };

using EyeProgress = std::function<void(double)>;

// Runs the scan on the current board; throws Failure.
EyeScan run_eye_scan(const tool::BoardLibrary& library, EyeMethod method, int channel, int dwell_ms,
                     const EyeProgress& progress);

// The summary lines of a scan report ("Optimum Phase Ch 0 : 16", ...) and
// its rows of '.' and 'x'; throws Failure for a report that is not one.
void read_eye_report(const std::string& text, EyeScan& scan, bool fill_cells);

}  // namespace kavrel::cli
