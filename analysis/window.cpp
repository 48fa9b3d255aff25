/*
 * Derives everything numeric about a window from one set of four cosine coefficients: the samples,
 * which are divided by their root mean square, and the noise bandwidth. Name lookup in both
 * directions goes through window_name, so the two cannot disagree. An unknown kind ends in fail
 * where coefficients are needed, but the plain lookups answer it with "unknown", false or 0.
 * Finished windows are kept in a small map behind a mutex and handed out as shared pointers, so
 * one dropped from the map lives on while a caller holds it.
 */
#include "analysis/window.h"

#include <cmath>
#include <map>
#include <mutex>
#include <numbers>

#include "analysis/error.h"

namespace kavrel::analysis {

namespace {

// Cosine-sum coefficients a0 - a1 cos + a2 cos 2x - a3 cos 3x.
struct CosineSum {
    double a[4];
};

CosineSum coefficients(kavrel_window window) {
    switch (window) {
    case KAVREL_WINDOW_BLACKMAN_HARRIS: return {{0.35875, 0.48829, 0.14128, 0.01168}};
    case KAVREL_WINDOW_HANN: return {{0.5, 0.5, 0.0, 0.0}};
    case KAVREL_WINDOW_RECT: return {{1.0, 0.0, 0.0, 0.0}};
    }
    fail(KAVREL_ANALYSIS_BAD_ARGUMENT, "unknown window " + std::to_string(static_cast<int>(window)));
}

constexpr size_t kCachedWindows = 8;

}  // namespace

bool valid_window(kavrel_window window) {
    return window == KAVREL_WINDOW_BLACKMAN_HARRIS || window == KAVREL_WINDOW_HANN || window == KAVREL_WINDOW_RECT;
}

std::string_view window_name(kavrel_window window) {
    switch (window) {
    case KAVREL_WINDOW_BLACKMAN_HARRIS: return "blackman-harris";
    case KAVREL_WINDOW_HANN: return "hann";
    case KAVREL_WINDOW_RECT: return "rect";
    }
    return "unknown";
}

bool window_from_name(std::string_view name, kavrel_window& window) {
    for (kavrel_window w : {KAVREL_WINDOW_BLACKMAN_HARRIS, KAVREL_WINDOW_HANN, KAVREL_WINDOW_RECT})
        if (name == window_name(w)) {
            window = w;
            return true;
        }
    return false;
}

int32_t default_ssb(kavrel_window window) {
    switch (window) {
    case KAVREL_WINDOW_BLACKMAN_HARRIS: return 4;
    case KAVREL_WINDOW_HANN: return 2;
    case KAVREL_WINDOW_RECT: return 0;
    }
    return 0;
}

std::vector<double> make_window(kavrel_window window, size_t n) {
    const CosineSum c = coefficients(window);
    // Periodic (DFT-even) form: the coherent bins stay exact.
    std::vector<double> w(n);
    // Dividing by n rather than n - 1 leaves out the repeated end point: Hann with n = 4 gives 0,
    // 0.5, 1, 0.5 before scaling.
    const double step = 2 * std::numbers::pi / static_cast<double>(n);
    for (size_t i = 0; i < n; ++i) {
        const double x = step * static_cast<double>(i);
        w[i] = c.a[0] - c.a[1] * std::cos(x) + c.a[2] * std::cos(2 * x) - c.a[3] * std::cos(3 * x);
    }
    double squares = 0;
    for (double v : w) squares += v * v;
    // The sum is zero for n = 0 and for a one-point Hann, whose only sample is 0; the scale then
    // stays 1 instead of dividing by zero.
    const double scale = squares > 0 ? 1 / std::sqrt(squares / static_cast<double>(n)) : 1;
    for (double& v : w) v *= scale;
    return w;
}

double noise_bandwidth_bins(kavrel_window window) {
    const CosineSum c = coefficients(window);
    // A cosine's mean square is one half, so no samples are needed: Hann gives 0.25 + 0.125 =
    // 0.375, and over 0.25 that is 1.5 bins.
    const double squares = c.a[0] * c.a[0] + (c.a[1] * c.a[1] + c.a[2] * c.a[2] + c.a[3] * c.a[3]) / 2;
    return squares / (c.a[0] * c.a[0]);
}

std::shared_ptr<const std::vector<double>> cached_window(kavrel_window window, size_t n) {
    static std::mutex lock;
    static std::map<std::pair<int, size_t>, std::shared_ptr<const std::vector<double>>> cache;
    const std::pair<int, size_t> key{static_cast<int>(window), n};
    {
        const std::lock_guard<std::mutex> hold(lock);
        if (auto found = cache.find(key); found != cache.end()) return found->second;
    }
    // Built with the lock released, so a long window does not hold up other lookups. Two threads
    // may build the same one; emplace keeps the first and both get it.
    auto made = std::make_shared<const std::vector<double>>(make_window(window, n));
    const std::lock_guard<std::mutex> hold(lock);
    // Drops the smallest key, not the oldest entry.
    if (cache.size() >= kCachedWindows) cache.erase(cache.begin());
    return cache.emplace(key, std::move(made)).first->second;
}

}  // namespace kavrel::analysis
