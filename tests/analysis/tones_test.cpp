// Coherent tone synthesis.
#include <gtest/gtest.h>

#include <numeric>

#include "analysis/signals.h"
#include "kavrel/analysis.h"

namespace {

using namespace kavrel::test;

// Checks the library's tone generator: first the choice of a coherent frequency, then the
// synthesised samples. A requested frequency moves to a whole number of cycles that shares no
// factor with the record length, and the frequency used is handed back. The level test closes the
// loop by analysing the generated samples, and the last test compares the two output codes and
// tries arguments that must be refused.
TEST(Tones, CoherentBinIsOddAndCoprime) {
    struct Case {
        double hz, rate;
        int64_t n;
        double bin;
    };
    // 10 MHz at 245.76 MHz in 65536: 2666.67 bins -> 2667 (odd, co-prime with 2^16).
    // 3000 samples: bin 10 -> 11? 11 and 3000 are co-prime; 9 is not (3), nor 10.
    for (const Case& c : {Case{10e6, 245.76e6, 65536, 2667}, Case{1000.0 / 3000, 1, 3000, 1001},
                          Case{10.0 / 3000, 1, 3000, 11}, Case{0.1 / 8, 1.0 / 8, 8, 1}}) {
        double used = 0;
        ASSERT_EQ(kavrel_coherent_frequency(c.hz, c.rate, c.n, &used), KAVREL_ANALYSIS_OK)
            << kavrel_analysis_last_error();
        const double bin = used * static_cast<double>(c.n) / c.rate;
        EXPECT_NEAR(bin, c.bin, 1e-6) << c.hz;
        // With a common factor the record would repeat itself: 999 cycles in 3000 samples share 3,
        // so the same 1000 samples would come three times.
        EXPECT_EQ(std::gcd(static_cast<int64_t>(std::llround(bin)), c.n), 1);
    }
    double used = 0;
    // At a rate of 1 the band ends at 0.5, so 0.6 has no bin to move to.
    EXPECT_EQ(kavrel_coherent_frequency(0.6, 1, 1024, &used), KAVREL_ANALYSIS_BAD_ARGUMENT);
    EXPECT_EQ(kavrel_coherent_frequency(-1, 1, 1024, &used), KAVREL_ANALYSIS_BAD_ARGUMENT);
}

// Tones at a total of -1 dBFS read back at -1 dBFS less 20 log10(count) each.
TEST(Tones, SynthesisedTonesReadAtTheirLevel) {
    const int bits = 14;
    const double rate = 1e8;
    const int64_t n = 16384;
    for (int count : {1, 2}) {
        const double hz[] = {12.3e6, 17.9e6};
        std::vector<int16_t> x(static_cast<size_t>(n));
        double used[2] = {0, 0};
        ASSERT_EQ(kavrel_tone_synthesize(hz, count, rate, n, -1.0, bits, KAVREL_CODE_TWOS, KAVREL_SAMPLE_I16, x.data(),
                                         used),
                  KAVREL_ANALYSIS_OK);
        const kavrel_samples in{x.data(), KAVREL_SAMPLE_I16, n, 1, KAVREL_LAYOUT_PLANAR};
        auto o = options(bits, rate);
        kavrel_analysis_result r{};
        ASSERT_EQ(kavrel_analyze(&in, 0, &o, &r), KAVREL_ANALYSIS_OK) << kavrel_analysis_last_error();
        // The level is the peak of the sum, so two tones get half the amplitude each: -1 - 6.02 =
        // -7.02 dBFS.
        EXPECT_NEAR(r.fundamental_dbfs, -1 - 20 * std::log10(count), 0.02);
        // Compared with the frequency used, not the one requested, which may be off by a good part
        // of a bin. The limit is a thousandth of a bin, about 6.1 Hz.
        EXPECT_NEAR(r.fundamental_hz, used[0], 1e-3 * rate / n);
        EXPECT_NEAR(r.snr_db, 6.02 * bits + 1.76 + r.fundamental_dbfs, 0.5);
        EXPECT_EQ(r.has_imd, count == 2);
        const auto [low, high] = std::minmax_element(x.begin(), x.end());
        EXPECT_GE(*low, -8192);
        EXPECT_LE(*high, 8191);
    }
}

// Offset binary is the two's-complement value plus half the code range.
TEST(Tones, OffsetCodeIsTwosPlusHalfRange) {
    const double hz = 0.1;
    std::vector<int16_t> twos(1000), offset(1000);
    ASSERT_EQ(kavrel_tone_synthesize(&hz, 1, 1, 1000, -0.5, 16, KAVREL_CODE_TWOS, KAVREL_SAMPLE_I16, twos.data(),
                                     nullptr),
              KAVREL_ANALYSIS_OK);
    ASSERT_EQ(kavrel_tone_synthesize(&hz, 1, 1, 1000, -0.5, 16, KAVREL_CODE_OFFSET, KAVREL_SAMPLE_I16, offset.data(),
                                     nullptr),
              KAVREL_ANALYSIS_OK);
    // The sum is done in int and both sides are compared as unsigned 16-bit values, since offset
    // codes from 32768 up read as negative in int16. For example, -1 becomes 32767 and 0 becomes
    // 32768.
    for (size_t i = 0; i < twos.size(); ++i)
        EXPECT_EQ(static_cast<uint16_t>(offset[i]), static_cast<uint16_t>(twos[i] + 32768)) << i;
    std::vector<int16_t> x(1000);
    EXPECT_EQ(kavrel_tone_synthesize(&hz, 1, 1, 1000, 0.5, 16, KAVREL_CODE_TWOS, KAVREL_SAMPLE_I16, x.data(), nullptr),
              KAVREL_ANALYSIS_BAD_ARGUMENT);  // above 0 dBFS would clip
    EXPECT_EQ(kavrel_tone_synthesize(&hz, 1, 1, 1000, -1, 20, KAVREL_CODE_TWOS, KAVREL_SAMPLE_I16, x.data(), nullptr),
              KAVREL_ANALYSIS_BAD_ARGUMENT);  // 20 bits do not fit int16
}

}  // namespace
