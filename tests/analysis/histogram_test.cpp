// Code-density test: an ideal quantiser has no DNL or INL beyond the
// statistics of the sample count; a missing code is found.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "analysis/signals.h"
#include "kavrel/analysis.h"

namespace {

using namespace kavrel::test;

constexpr int kBits = 10;
constexpr size_t kN = 1 << 20;

// A slightly overdriven sine (both end codes clip), all phases distinct.
std::vector<int32_t> ideal_capture() { return quantise(sum_of({{100003, 1.02 * full_scale(kBits), 0.2}}, kN), kBits); }

struct HistogramFree {
    void operator()(kavrel_histogram_result* r) const { kavrel_histogram_free(r); }
};
using Histogram = std::unique_ptr<kavrel_histogram_result, HistogramFree>;

Histogram histogram(const std::vector<int32_t>& x) {
    const kavrel_samples in = block(x);
    kavrel_histogram_result* r = nullptr;
    EXPECT_EQ(kavrel_histogram_analyze(&in, 0, kBits, &r), KAVREL_ANALYSIS_OK) << kavrel_analysis_last_error();
    return Histogram(r);
}

TEST(Histogram, IdealQuantiserHasNoDnlOrInl) {
    const Histogram h = histogram(ideal_capture());
    ASSERT_TRUE(h);
    EXPECT_EQ(h->first_code, -512);
    EXPECT_EQ(h->code_count, 1024);
    EXPECT_EQ(h->missing_count, 0);
    // About 600 hits per middle code: statistics allow a few per cent.
    EXPECT_LT(std::max(-h->dnl_min, h->dnl_max), 0.15);
    EXPECT_LT(std::max(-h->inl_min, h->inl_max), 0.15);
    int64_t total = 0;
    for (int64_t i = 0; i < h->code_count; ++i) total += h->counts[i];
    EXPECT_EQ(total, static_cast<int64_t>(kN));
}

TEST(Histogram, MissingCodeIsFound) {
    auto x = ideal_capture();
    for (auto& v : x)
        if (v == 37) v = 38;  // code 37 never comes out
    const Histogram h = histogram(x);
    ASSERT_EQ(h->missing_count, 1);
    EXPECT_EQ(h->missing_codes[0], 37);
    const int64_t at = 37 - h->first_code;
    EXPECT_DOUBLE_EQ(h->dnl[at], -1);
    EXPECT_NEAR(h->dnl[at + 1], 1, 0.15);  // its width went to the neighbour
    EXPECT_NEAR(h->inl[at + 1], -1, 0.2);
}

// A wide code reads as positive DNL of its extra width.
TEST(Histogram, WideCodeReadsItsWidth) {
    // Transition between codes 100 and 101 moved up by half an LSB.
    const auto analog = sum_of({{100003, 1.02 * full_scale(kBits), 0.2}}, kN);
    std::vector<int32_t> x(kN);
    for (size_t i = 0; i < kN; ++i) {
        const double v = analog[i];
        int32_t code = static_cast<int32_t>(std::clamp(std::nearbyint(v), -512.0, 511.0));
        if (code == 101 && v < 101.0) code = 100;
        x[i] = code;
    }
    const Histogram h = histogram(x);
    EXPECT_NEAR(h->dnl[100 - h->first_code], 0.5, 0.15);
    EXPECT_NEAR(h->dnl[101 - h->first_code], -0.5, 0.15);
}

TEST(Histogram, BadInput) {
    const std::vector<int32_t> two_codes{1, 2, 1, 2};
    const std::vector<int32_t> out_of_range{0, 1, 2, 600};
    const std::vector<double> fraction{0, 1, 2.5, 3};
    kavrel_histogram_result* r = nullptr;
    kavrel_samples in = block(two_codes);
    EXPECT_EQ(kavrel_histogram_analyze(&in, 0, kBits, &r), KAVREL_ANALYSIS_BAD_SAMPLES);
    in = block(out_of_range);
    EXPECT_EQ(kavrel_histogram_analyze(&in, 0, kBits, &r), KAVREL_ANALYSIS_BAD_SAMPLES);
    EXPECT_NE(std::string(kavrel_analysis_last_error()).find("10-bit"), std::string::npos);
    in = block(fraction);
    EXPECT_EQ(kavrel_histogram_analyze(&in, 0, kBits, &r), KAVREL_ANALYSIS_BAD_SAMPLES);
    EXPECT_EQ(kavrel_histogram_analyze(&in, 0, 25, &r), KAVREL_ANALYSIS_BAD_ARGUMENT);
    EXPECT_EQ(r, nullptr);
}

}  // namespace
