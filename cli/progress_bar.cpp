/*
 * Draws the bar over itself by returning to the start of the line. update() drops calls that come
 * before the delay or too soon after the last drawing, so it can be called at any rate, while
 * finish() draws regardless. A line end is written only if a bar was shown, and only once.
 */
#include "cli/progress_bar.h"

#include <algorithm>
#include <cstdio>

namespace kavrel::cli {

namespace {
constexpr int kBarWidth = 40;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
}  // namespace

ProgressBar::ProgressBar(std::string label, bool wanted, std::chrono::milliseconds delay)
    : label_(std::move(label)), wanted_(wanted), start_(std::chrono::steady_clock::now()), delay_(delay) {}

ProgressBar::~ProgressBar() {
    // A bar left by a failure ends its line, so the message starts on its own.
    if (shown_ && !finished_) std::fputc('\n', stderr);
}

void ProgressBar::update(double fraction) {
    if (!wanted_ || finished_) return;
    const auto now = std::chrono::steady_clock::now();
    if (!shown_ && now - start_ < delay_) return;
    if (shown_ && now - last_draw_ < kRedrawInterval) return;
    draw(fraction);
}

void ProgressBar::finish() {
    if (finished_) return;
    if (shown_) {
        draw(1.0);
        std::fputc('\n', stderr);
    }
    finished_ = true;
}

void ProgressBar::draw(double fraction) {
    // Without the clamp a fraction above 1 would make the count of dots negative, and its cast to
    // size_t enormous.
    fraction = std::clamp(fraction, 0.0, 1.0);
    // Adding 0.5 rounds to the nearest cell, while the percentage is cut: 0.995 fills all 40 cells
    // but shows 99%.
    const int filled = static_cast<int>(fraction * kBarWidth + 0.5);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(kBarWidth - filled), '.');
    std::fprintf(stderr, "\r%s [%s] %3d%% %5.1f s", label_.c_str(), bar.c_str(), static_cast<int>(fraction * 100),
                 seconds);
    std::fflush(stderr);
    shown_ = true;
    last_draw_ = std::chrono::steady_clock::now();
}

}  // namespace kavrel::cli
