// One progress bar on standard error, redrawn at most ten times a second and
// only when wanted (a terminal, no --quiet). With a delay, it appears only
// once the work has taken that long.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace kavrel::cli {

class ProgressBar {
public:
    ProgressBar(std::string label, bool wanted, std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void update(double fraction);  // 0..1
    void finish();                 // draws 100 % if shown, ends the line

private:
    void draw(double fraction);
    std::string label_;
    bool wanted_;
    bool shown_ = false;
    bool finished_ = false;
    std::chrono::steady_clock::time_point start_, last_draw_;
    std::chrono::milliseconds delay_;
};

// Runs a board call that blocks without telling how far it is on a thread of
// its own, while the bar follows the clock against the time it should take
// (never past 99 % until it returns). Returns the call's status.
int32_t run_timed(const std::function<void(double)>& progress, double expected_seconds,
                  const std::function<int32_t()>& call);

}  // namespace kavrel::cli
