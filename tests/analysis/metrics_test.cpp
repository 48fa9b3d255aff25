// Metrics against their closed-form values.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "analysis/signals.h"
#include "kavrel/analysis.h"

namespace {

using namespace kavrel::test;

// Builds signals whose metrics can be worked out by hand, runs them through kavrel_analyze and
// compares the figures that come back. A typical test sums sines given in cycles per record, may
// add seeded noise, rounds to converter codes and passes the vector as a block to analyze(). At a
// sample rate of 1.0 a tone of c cycles reads as c / kN. Tests that expect a failure call
// kavrel_analyze directly, since analyze() reports any status but OK as a test failure.
constexpr size_t kN = 65536;
constexpr double kBin = 2999;  // odd, so co-prime with 2^16: every code phase distinct

// Uses EXPECT because gtest's ASSERT macros need a function returning void. After a failure the
// caller still goes on, with whatever the call left in the zeroed result.
kavrel_analysis_result analyze(const kavrel_samples& in, const kavrel_analysis_options& o) {
    kavrel_analysis_result r{};
    EXPECT_EQ(kavrel_analyze(&in, 0, &o, &r), KAVREL_ANALYSIS_OK) << kavrel_analysis_last_error();
    return r;
}

struct IdealCase {
    int bits;
    kavrel_window window;
};

class IdealQuantiser : public ::testing::TestWithParam<IdealCase> {};

// Quantisation noise of a full-scale sine: SNR = 6.02 N + 1.76 dB.
TEST_P(IdealQuantiser, SnrIsSixDbPerBitPlusOneSeventySix) {
    const auto [bits, window] = GetParam();
    const double fs = full_scale(bits);
    // A peak of fs - 0.5 uses the whole code range. With 8 bits the peak is 127.5, and both the
    // clamp to 127 and the rounding to -128 leave an error of at most half an LSB, as for the
    // other samples.
    const auto x = quantise(sum_of({{kBin, fs - 0.5, 0.3}}, kN), bits);
    const auto r = analyze(block(x), options(bits, 1.0, window));
    // The rounding noise stays fixed while the tone sits slightly below full scale, so the tone's
    // level is added. For 8 bits: 48.16 + 1.76 - 0.034 = 49.89 dB.
    const double ideal = 6.02 * bits + 1.76 + r.fundamental_dbfs;
    EXPECT_NEAR(r.fundamental_dbfs, 20 * std::log10((fs - 0.5) / fs), 0.01);
    EXPECT_NEAR(r.snr_db, ideal, 0.2);
    EXPECT_NEAR(r.sinad_db, ideal, 0.2);
    EXPECT_NEAR(r.enob_bits, bits, 0.05);
    // ENOB is referred to full scale: taking the tone's own level off SINAD keeps a quieter tone
    // from reading as fewer bits.
    EXPECT_DOUBLE_EQ(r.enob_bits, (r.sinad_db - 1.76 - r.fundamental_dbfs) / 6.02);
    EXPECT_NEAR(r.fundamental_hz, kBin / kN, 1e-9);
    // Noise density: the noise power spread over 0 .. rate/2.
    EXPECT_NEAR(r.nsd_dbfs_hz, -r.snr_db - 10 * std::log10(0.5), 0.1);
}

INSTANTIATE_TEST_SUITE_P(Bits, IdealQuantiser,
                         ::testing::Values(IdealCase{8, KAVREL_WINDOW_BLACKMAN_HARRIS},
                                           IdealCase{12, KAVREL_WINDOW_BLACKMAN_HARRIS},
                                           IdealCase{16, KAVREL_WINDOW_BLACKMAN_HARRIS},
                                           IdealCase{14, KAVREL_WINDOW_HANN}, IdealCase{14, KAVREL_WINDOW_RECT}));

// A sine of amplitude A with Gaussian noise sigma: SNR = (A^2/2) / (sigma^2 + 1/12).
TEST(Metrics, GaussianNoiseOfKnownRms) {
    const int bits = 12;
    // With a = 1024 the signal power is 524288. Sigma 1 gives a noise power of 1.083 and an SNR of
    // 56.85 dB; sigma 20 gives 400.08 and 31.17 dB, where the 1/12 of rounding hardly counts.
    for (double sigma : {1.0, 4.0, 20.0}) {
        const double a = 0.5 * full_scale(bits);
        auto x = sum_of({{kBin, a}}, kN);
        add_noise(x, sigma, 7);
        // The temporary vector lives until the end of this full expression, so the pointer in the
        // block stays valid during the call. A block kept in a variable would outlive the vector
        // and dangle.
        const auto r = analyze(block(quantise(x, bits)), options(bits, 1e8));
        EXPECT_NEAR(r.snr_db, db((a * a / 2) / (sigma * sigma + 1.0 / 12)), 0.3) << "sigma " << sigma;
        EXPECT_NEAR(r.fundamental_dbfs, -6.02, 0.02);
        EXPECT_NEAR(r.fundamental_hz * kN / 1e8, kBin, 0.01);  // noise moves the centre a little
    }
}

// Harmonics at known levels read back at them; THD is their power sum; the
// largest one sets SFDR. 0.31 puts the 2nd and 3rd beyond Nyquist (folded).
TEST(Metrics, InjectedHarmonicsReadAtTheirLevels) {
    const int bits = 16;
    const double a = 0.9 * full_scale(bits);
    const double f = 20317;  // 0.31 of the record
    const std::vector<std::pair<int, double>> injected{{2, -62}, {3, -70}, {5, -85}};
    std::vector<Component> parts{{f, a}};
    // Levels become amplitudes here, hence the division by 20: -62 dBc of 29491 LSB is about 23.4
    // LSB.
    for (auto [order, dbc] : injected) parts.push_back({order * f, a * std::pow(10, dbc / 20), 0.1 * order});
    const auto r = analyze(block(quantise(sum_of(parts, kN), bits)), options(bits));
    double thd = 0;
    for (auto [order, dbc] : injected) {
        // The array starts at order 2, so order 5 is at index 3; the ASSERT on the order guards
        // that layout.
        const kavrel_harmonic& h = r.harmonics[order - 2];
        ASSERT_EQ(h.order, order);
        EXPECT_NEAR(h.dbc, dbc, 0.2) << "HD" << order;
        // fmod takes off whole multiples of the sample rate and the next line mirrors the upper
        // half. Order 5 starts at 1.55006, becomes 0.55006, then 0.44994.
        double folded = std::fmod(order * f / kN, 1.0);
        if (folded > 0.5) folded = 1 - folded;
        EXPECT_NEAR(h.hz, folded, 1e-9) << "HD" << order;
        // Powers add, so this division is by 10: 6.31e-7 + 1e-7 + 3.2e-9 = 7.34e-7, a THD of
        // -61.34 dBc.
        thd += std::pow(10, dbc / 10);
    }
    EXPECT_EQ(r.harmonic_count, 5);  // orders 2 .. 6
    EXPECT_NEAR(r.thd_dbc, db(thd), 0.1);
    EXPECT_NEAR(r.sfdr_dbc, 62, 0.2);
    EXPECT_NEAR(r.worst_spur_dbc, -62, 0.2);
    EXPECT_NEAR(r.worst_spur_hz, 1 - 2 * f / kN, 1e-6);
    EXPECT_FALSE(r.has_imd);
}

// SFDR follows whichever spur is largest, harmonic or not.
TEST(Metrics, SfdrPicksTheLargestSpur) {
    const int bits = 16;
    const double a = 0.8 * full_scale(bits);
    struct Case {
        double harmonic_dbc, spur_dbc, spur_bins;
        bool spur_wins;
    };
    // The harmonic at 3 * 2999 = 8997 and both spur positions lie below Nyquist at 32768, so the
    // expected frequencies need no folding. In the first case SFDR is 58 dB.
    for (const Case& c : {Case{-70, -58, 13501, true}, Case{-60, -75, 13501, false}, Case{-80, -66, 31111, true}}) {
        const auto x = sum_of({{kBin, a}, {3 * kBin, a * std::pow(10, c.harmonic_dbc / 20)},
                               {c.spur_bins, a * std::pow(10, c.spur_dbc / 20)}},
                              kN);
        const auto r = analyze(block(quantise(x, bits)), options(bits));
        const double worst = c.spur_wins ? c.spur_dbc : c.harmonic_dbc;
        EXPECT_NEAR(r.sfdr_dbc, -worst, 0.3);
        EXPECT_NEAR(r.worst_spur_hz, (c.spur_wins ? c.spur_bins : 3 * kBin) / kN, 2.0 / kN);
    }
}

// Off-bin tones lose nothing to leakage under Blackman-Harris.
TEST(Metrics, NonCoherentToneReadsItsCoherentValue) {
    const int bits = 14;
    const double a = 0.7 * full_scale(bits);
    // The reference has the same level, noise sigma and seed as the tones in the loop, so a
    // difference comes from the offset between bins.
    auto coherent = sum_of({{kBin, a}}, kN);
    add_noise(coherent, 3, 11);
    const auto reference = analyze(block(quantise(coherent, bits)), options(bits));
    for (double offset : {0.25, 0.5, 0.37}) {
        auto x = sum_of({{kBin + offset, a}}, kN);
        add_noise(x, 3, 11);
        const auto r = analyze(block(quantise(x, bits)), options(bits));
        EXPECT_NEAR(r.fundamental_dbfs, reference.fundamental_dbfs, 0.5) << offset;
        EXPECT_NEAR(r.snr_db, reference.snr_db, 0.5) << offset;
        // A limit of 0.05 bin means the frequency must be resolved between bins; the nearest bin
        // alone would miss by at least 0.25.
        EXPECT_NEAR(r.fundamental_hz * kN, kBin + offset, 0.05) << offset;
    }
}

// Two tones: the 2nd- and 3rd-order products read at their injected levels.
TEST(Metrics, TwoToneProductsReadAtTheirLevels) {
    const int bits = 16;
    const double a = 0.4 * full_scale(bits);
    // The injected products fall at bins 8999, 12005, 1002 and 21004, all distinct and below
    // Nyquist, so none folds onto another.
    const double f1 = 10001, f2 = 11003;
    const auto x = sum_of({{f1, a},
                           {f2, a * 0.9},
                           {2 * f1 - f2, a * std::pow(10, -72 / 20.0)},
                           {2 * f2 - f1, a * std::pow(10, -78 / 20.0)},
                           {f2 - f1, a * std::pow(10, -81 / 20.0)},
                           {f1 + f2, a * std::pow(10, -84 / 20.0)}},
                          kN);
    const auto r = analyze(block(quantise(x, bits)), options(bits));
    ASSERT_TRUE(r.has_imd);
    EXPECT_NEAR(r.fundamental_hz * kN, f1, 1e-6);
    EXPECT_NEAR(r.second_tone_hz * kN, f2, 1e-6);
    EXPECT_NEAR(r.second_tone_dbfs - r.fundamental_dbfs, 20 * std::log10(0.9), 0.02);
    // Finds a product by its coefficients, so the checks do not depend on the array's order. A
    // missing product is recorded as a failure and returns 0.0, far from the levels expected
    // below.
    auto product = [&](int m, int k) {
        for (int i = 0; i < r.imd_product_count; ++i)
            if (r.imd_products[i].m == m && r.imd_products[i].k == k) return r.imd_products[i].dbc;
        ADD_FAILURE() << "no product " << m << " f1 + " << k << " f2";
        return 0.0;
    };
    EXPECT_NEAR(product(2, -1), -72, 0.2);
    EXPECT_NEAR(product(-1, 2), -78, 0.2);
    EXPECT_NEAR(product(-1, 1), -81, 0.2);
    EXPECT_NEAR(product(1, 1), -84, 0.2);
    // Products of one order are summed as powers: -72 and -78 dBc give -71.03 dBc.
    EXPECT_NEAR(r.imd3_dbc, db(std::pow(10, -7.2) + std::pow(10, -7.8)), 0.2);
    EXPECT_NEAR(r.imd2_dbc, db(std::pow(10, -8.1) + std::pow(10, -8.4)), 0.2);
    // The second tone is neither noise nor a spur.
    EXPECT_GT(r.snr_db, 85);
    EXPECT_NEAR(r.sfdr_dbc, 72, 0.2);
}

// A given fundamental is measured even when a larger tone is present.
TEST(Metrics, GivenFundamental) {
    const int bits = 16;
    const double a = 0.5 * full_scale(bits);
    const auto x = quantise(sum_of({{kBin, a}, {7001, a / 10}}, kN), bits);
    auto o = options(bits, 1e6);
    o.has_fundamental = 1;
    o.fundamental_hz = 7001.0 / kN * 1e6;
    // With intermodulation analysis off, the larger tone counts as a spur instead of a second
    // tone, which the SFDR check below relies on.
    o.imd = 0;
    const auto r = analyze(block(x), o);
    EXPECT_NEAR(r.fundamental_hz * kN / 1e6, 7001, 1e-4);
    EXPECT_NEAR(r.fundamental_dbfs, -6.02 - 20, 0.02);
    EXPECT_NEAR(r.sfdr_dbc, -20, 0.05);  // the larger tone is the worst spur
}

struct BadInput {
    const char* name;
    std::vector<double> samples;
    int32_t status;
    const char* message_part;
};

// Bad input fails with a status and a message, never a number.
TEST(Metrics, BadInputFailsWithAMessage) {
    std::vector<double> nan_at_5 = sum_of({{5, 1000}}, 1024);
    nan_at_5[5] = std::nan("");
    std::vector<double> inf_at_9 = sum_of({{5, 1000}}, 1024);
    inf_at_9[9] = -INFINITY;
    std::vector<double> noise(kN, 0.0);
    add_noise(noise, 100, 3);
    const BadInput cases[] = {
        {"empty", {}, KAVREL_ANALYSIS_BAD_SAMPLES, "at least 16 samples"},
        {"single sample", {3.0}, KAVREL_ANALYSIS_BAD_SAMPLES, "at least 16 samples"},
        {"constant", std::vector<double>(4096, 12.0), KAVREL_ANALYSIS_NO_TONE, "samples are equal"},
        {"noise only", noise, KAVREL_ANALYSIS_NO_TONE, "10 dB above"},
        {"NaN", nan_at_5, KAVREL_ANALYSIS_BAD_SAMPLES, "sample 5 is NaN"},
        {"infinity", inf_at_9, KAVREL_ANALYSIS_BAD_SAMPLES, "sample 9 is infinite"},
    };
    for (const BadInput& c : cases) {
        const kavrel_samples in = block(c.samples);
        const auto o = options(16);
        kavrel_analysis_result r{};
        // A marker value: finding it unchanged afterwards shows that the failed call did not write
        // this field.
        r.snr_db = 123;
        EXPECT_EQ(kavrel_analyze(&in, 0, &o, &r), c.status) << c.name;
        EXPECT_NE(std::string(kavrel_analysis_last_error()).find(c.message_part), std::string::npos)
            << c.name << ": " << kavrel_analysis_last_error();
        EXPECT_EQ(r.snr_db, 123) << c.name << ": the result is untouched";
    }
}

TEST(Metrics, FundamentalOutsideTheBandFails) {
    const auto x = quantise(sum_of({{kBin, 1000}}, kN), 16);
    const kavrel_samples in = block(x);
    // At a rate of 1e8 the band ends at 5e7. NaN is in the list because its ordered comparisons
    // are all false, so a plain "below or above the limit" check would let it through.
    for (double hz : {-1.0, 0.0, 5.0e7 + 1, std::nan("")}) {
        auto o = options(16, 1e8);
        o.has_fundamental = 1;
        o.fundamental_hz = hz;
        kavrel_analysis_result r{};
        EXPECT_EQ(kavrel_analyze(&in, 0, &o, &r), KAVREL_ANALYSIS_BAD_ARGUMENT) << hz;
        EXPECT_NE(std::string(kavrel_analysis_last_error()).find("outside the band"), std::string::npos)
            << kavrel_analysis_last_error();
    }
    auto o = options(16, 1e8);
    o.has_fundamental = 1;
    // Inside the band, yet 100 / 1e8 * 65536 is only 0.066 bins, which rounds to bin 0.
    o.fundamental_hz = 100;  // bin 0: on DC
    kavrel_analysis_result r{};
    EXPECT_EQ(kavrel_analyze(&in, 0, &o, &r), KAVREL_ANALYSIS_BAD_ARGUMENT);
    EXPECT_NE(std::string(kavrel_analysis_last_error()).find("DC"), std::string::npos);
}

// Interleaved and planar blocks, int16 and int32, give the same metrics per channel.
TEST(Metrics, ChannelsOfInterleavedAndPlanarBlocks) {
    const int bits = 14;
    const auto ch0 = quantise(sum_of({{kBin, 4000}}, 4096), bits);
    const auto ch1 = quantise(sum_of({{301, 2000}}, 4096), bits);
    std::vector<int16_t> planar, interleaved;
    for (auto v : ch0) planar.push_back(static_cast<int16_t>(v));
    for (auto v : ch1) planar.push_back(static_cast<int16_t>(v));
    for (size_t i = 0; i < 4096; ++i) {
        interleaved.push_back(static_cast<int16_t>(ch0[i]));
        interleaved.push_back(static_cast<int16_t>(ch1[i]));
    }
    const kavrel_samples p{planar.data(), KAVREL_SAMPLE_I16, 4096, 2, KAVREL_LAYOUT_PLANAR};
    const kavrel_samples q{interleaved.data(), KAVREL_SAMPLE_I16, 4096, 2, KAVREL_LAYOUT_INTERLEAVED};
    const auto o = options(bits);
    for (int32_t c : {0, 1}) {
        kavrel_analysis_result a{}, b{};
        ASSERT_EQ(kavrel_analyze(&p, c, &o, &a), KAVREL_ANALYSIS_OK);
        ASSERT_EQ(kavrel_analyze(&q, c, &o, &b), KAVREL_ANALYSIS_OK);
        EXPECT_EQ(a.channel, c);
        // Both layouts carry the same samples, so the results must agree to rounding error and not
        // just within some dB.
        EXPECT_DOUBLE_EQ(a.snr_db, b.snr_db);
        EXPECT_NEAR(a.fundamental_hz * 4096, c == 0 ? 4096 - kBin : 301, 1e-4) << c;  // kBin folds past 2048
    }
    kavrel_analysis_result r{};
    EXPECT_EQ(kavrel_analyze(&p, 2, &o, &r), KAVREL_ANALYSIS_BAD_ARGUMENT);
}

}  // namespace
