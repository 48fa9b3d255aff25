/*
 * Measures a converter's linearity from a sine recording by how often each code occurs.
 * code_density counts the codes of one channel, turns the running counts into transition levels
 * and derives DNL, INL and missing codes from them. to_c_result copies that Histogram into a C
 * structure with arrays of its own, which free_c_result releases.
 */
#include "analysis/histogram.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>

#include "analysis/error.h"
#include "analysis/samples.h"

namespace kavrel::analysis {

// Passes over the samples twice: first to check them and find the range, then to count, so
// `counts` spans only the codes seen. For 12 bits the accepted codes are -2048 to 2047.
Histogram code_density(const kavrel_samples& in, int32_t channel, int32_t bits) {
    check_samples(&in, channel);
    require(bits >= 1 && bits <= 24, "a histogram takes 1 .. 24 bits, not " + std::to_string(bits));
    const int64_t lowest = -(int64_t{1} << (bits - 1));
    const int64_t highest = (int64_t{1} << (bits - 1)) - 1;
    // Starting from opposite ends lets the first sample set both.
    int64_t seen_low = highest, seen_high = lowest;
    for_each_sample(in, channel, [&](size_t i, double v) {
        if (v != std::floor(v) || v < static_cast<double>(lowest) || v > static_cast<double>(highest))
            fail(KAVREL_ANALYSIS_BAD_SAMPLES, "sample " + std::to_string(i) + " (" + std::to_string(v) +
                                                  ") is not a code of a " + std::to_string(bits) + "-bit converter");
        seen_low = std::min(seen_low, static_cast<int64_t>(v));
        seen_high = std::max(seen_high, static_cast<int64_t>(v));
    });
    // A span of three codes makes `m` at least 3, so the division by m - 2 below is defined.
    if (in.samples == 0 || seen_high - seen_low < 2)
        fail(KAVREL_ANALYSIS_BAD_SAMPLES, "a histogram needs at least 3 distinct codes");

    Histogram h;
    h.bits = bits;
    h.first_code = seen_low;
    h.counts.assign(static_cast<size_t>(seen_high - seen_low + 1), 0);
    for_each_sample(in, channel, [&](size_t, double v) { ++h.counts[static_cast<size_t>(static_cast<int64_t>(v) - seen_low)]; });
    const size_t m = h.counts.size();
    const double total = static_cast<double>(in.samples);

    // Transition j lies between codes j-1 and j: -cos(pi CH(j-1) / S) in units
    // of the sine's amplitude, about its centre.
    std::vector<double> transition(m, 0.0);
    // Counts of 1, 2 and 1 give running sums 1 and 3 of 4, so the transitions lie at -cos(pi / 4)
    // = -0.707 and +0.707.
    double cumulative = 0;
    for (size_t j = 1; j < m; ++j) {
        cumulative += static_cast<double>(h.counts[j - 1]);
        transition[j] = -std::cos(std::numbers::pi * cumulative / total);
    }
    // The end codes hold the clipped tails: only inner codes have a width.
    const double lsb = (transition[m - 1] - transition[1]) / static_cast<double>(m - 2);
    h.dnl.assign(m, 0.0);
    h.inl.assign(m, 0.0);
    // The INL line runs through the first and last transitions, so inl[1] is 0. The end codes keep
    // 0 in both arrays.
    for (size_t j = 1; j + 1 < m; ++j) {
        h.dnl[j] = (transition[j + 1] - transition[j]) / lsb - 1;
        h.inl[j] = (transition[j] - (transition[1] + static_cast<double>(j - 1) * lsb)) / lsb;
        if (h.counts[j] == 0) h.missing.push_back(h.first_code + static_cast<int64_t>(j));
    }
    return h;
}

namespace {

template <class T>
T* c_copy(const std::vector<T>& values) {
    // At least one element is requested, so null means out of memory even when `values` is empty.
    T* out = static_cast<T*>(std::malloc(sizeof(T) * std::max<size_t>(values.size(), 1)));
    if (!out) throw std::bad_alloc();
    if (!values.empty()) std::memcpy(out, values.data(), sizeof(T) * values.size());
    return out;
}

}  // namespace

kavrel_histogram_result* to_c_result(const Histogram& h) {
    // Zeroed memory leaves the array pointers null, so the catch block can free a half-filled
    // result.
    auto* r = static_cast<kavrel_histogram_result*>(std::calloc(1, sizeof(kavrel_histogram_result)));
    if (!r) throw std::bad_alloc();
    try {
        r->bits = h.bits;
        r->first_code = h.first_code;
        r->code_count = static_cast<int64_t>(h.counts.size());
        r->counts = c_copy(h.counts);
        r->dnl = c_copy(h.dnl);
        r->inl = c_copy(h.inl);
        r->missing_count = static_cast<int64_t>(h.missing.size());
        r->missing_codes = c_copy(h.missing);
    } catch (...) {
        free_c_result(r);
        throw;
    }
    // Needs non-empty arrays, which code_density guarantees. The end codes' zeros take part, so
    // the minimum is at most 0 and the maximum at least 0.
    const auto [dnl_min, dnl_max] = std::minmax_element(h.dnl.begin(), h.dnl.end());
    const auto [inl_min, inl_max] = std::minmax_element(h.inl.begin(), h.inl.end());
    r->dnl_min = *dnl_min;
    r->dnl_max = *dnl_max;
    r->inl_min = *inl_min;
    r->inl_max = *inl_max;
    return r;
}

// Accepts null and partly filled results; to_c_result relies on the latter.
void free_c_result(kavrel_histogram_result* r) {
    if (!r) return;
    std::free(r->counts);
    std::free(r->dnl);
    std::free(r->inl);
    std::free(r->missing_codes);
    std::free(r);
}

}  // namespace kavrel::analysis
