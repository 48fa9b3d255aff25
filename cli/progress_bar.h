// One progress bar on standard error, redrawn at most ten times a second and
// only when wanted (a terminal, no --quiet). With a delay, it appears only
// once the work has taken that long.
#pragma once

#include <chrono>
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

}  // namespace kavrel::cli
