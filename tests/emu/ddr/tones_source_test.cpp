// The tones capture source: its grammar, its codes laid out word by word or
// bit by bit, and its noise.
#include <cmath>
#include <numbers>
#include <vector>

#include "kavrel/emu.h"
#include "support/virtual_board.h"

namespace {

using namespace kavrel::test;

class TonesSource : public OpenBoardTest {
protected:
    std::vector<uint16_t> words(const char* description, size_t n) {
        // EXPECT rather than ASSERT, since ASSERT can't be used in a function that returns a
        // value. Setting a source also restarts the stream, so the words returned begin at sample
        // 0.
        EXPECT_EQ(kavrel_emu_set_source(board, description), 0) << description;
        return host_bulk_words(n);
    }
};

int64_t tone(double frequency, double amplitude, int bits, uint64_t i) {
    // The expected signed code of sample i, with frequency in cycles per sample. For 14 bits full
    // is 8192, so amplitude 0.9 peaks at 0.9 x 8191, rounded to 7372. Callers add half scale for
    // offset binary or mask for two's complement.
    const double full = std::ldexp(1.0, bits - 1);
    return std::llround(amplitude * (full - 1) * std::sin(2 * std::numbers::pi * frequency * static_cast<double>(i)));
}

TEST_F(TonesSource, GrammarIsChecked) {
    for (const char* bad : {"tones:bits=0", "tones:bits=33", "tones:format=gray", "tones:pattern=1,x",
                            "tones:pattern=101", "tones:packing=C1S1[3:5]", "tones:packing=C1S1[40:0]",
                            "tones:packing=C1S111:0]", "tones:ch1=0.1/0.5", "tones:ch0=0.1/0.5/0",
                            "tones:ch1=0.1/nan/0", "tones:colour=red", "tones:bits", "tonesx",
                            "tones:packing=C0S0[0:0]", "tones:pattern="})
        EXPECT_EQ(kavrel_emu_set_source(board, bad), -1) << bad;
    // The bare name and an empty option list are both valid and leave everything at its default.
    EXPECT_EQ(kavrel_emu_set_source(board, "tones"), 0);
    EXPECT_EQ(kavrel_emu_set_source(board, "tones:"), 0);
}

TEST_F(TonesSource, WordLayoutFollowsThePattern) {
    const auto w = words("tones:bits=14;pattern=1,1,0,2;ch1=0.01/0.9/0;ch2=0.003/0.5/0", 4000);
    // Each row is four words. Channel 1 fills two of them, so its sample number advances by 2 per
    // row and channel 2's by 1; a 0 in the pattern gives a zero word. In row 3, words 12 and 13
    // are samples 6 and 7 of channel 1, and word 15 is sample 3 of channel 2.
    for (uint64_t row = 0; row < 1000; ++row) {
        ASSERT_EQ(w[4 * row], tone(0.01, 0.9, 14, 2 * row) + 8192);
        ASSERT_EQ(w[4 * row + 1], tone(0.01, 0.9, 14, 2 * row + 1) + 8192);
        ASSERT_EQ(w[4 * row + 2], 0);
        ASSERT_EQ(w[4 * row + 3], tone(0.003, 0.5, 14, row) + 8192);
    }
}

TEST_F(TonesSource, TwosComplementCodesAndDefaults) {
    const auto w = words("tones:format=twos;bits=12", 300);  // one channel at 1/256, half scale
    // The mask keeps the low 12 bits, so -1 is expected as 0x0FFF: the sign is not extended into
    // the word's top four bits.
    for (uint64_t i = 0; i < 300; ++i) ASSERT_EQ(w[i], static_cast<uint16_t>(tone(1.0 / 256, 0.5, 12, i) & 0xFFF));
}

TEST_F(TonesSource, BitLayoutPacksFieldsMostSignificantFirst) {
    // 12-bit samples of two channels with four zero bits: 28 bits per group.
    const auto w = words("tones:bits=12;packing=C1S1[11:0],C0S0[4:0],C2S1[11:0];ch1=0.02/0.8/0;ch2=0.05/0.3/0", 700);
    // 400 groups of 28 bits are 11200 bits, exactly the 700 words read.
    for (uint64_t g = 0; g < 400; ++g) {
        uint32_t a = 0, b = 0;
        for (uint64_t bit = 0; bit < 12; ++bit) {
            // p walks the first field and q the second, 16 bits into the group. The stream's first
            // bit is the top bit of a word, so group 1 starts at bit 28, which is bit 3 of word 1.
            const uint64_t p = 28 * g + bit, q = 28 * g + 16 + bit;
            a = a << 1 | ((w[p / 16] >> (15 - p % 16)) & 1);
            b = b << 1 | ((w[q / 16] >> (15 - q % 16)) & 1);
        }
        ASSERT_EQ(a, tone(0.02, 0.8, 12, g) + 2048) << g;
        ASSERT_EQ(b, tone(0.05, 0.3, 12, g) + 2048) << g;
        for (uint64_t bit = 12; bit < 16; ++bit) {
            const uint64_t p = 28 * g + bit;
            ASSERT_EQ((w[p / 16] >> (15 - p % 16)) & 1, 0);
        }
    }
}

TEST_F(TonesSource, NoiseIsRepeatableAndOfTheGivenSize) {
    const char* noisy = "tones:ch1=0/0/0.01;seed=3";
    const auto a = words(noisy, 20000);
    EXPECT_EQ(words(noisy, 20000), a);  // the same source again from its start
    EXPECT_NE(words("tones:ch1=0/0/0.01;seed=4", 20000), a);
    double sum = 0, square = 0;
    for (uint16_t v : a) {
        // With amplitude 0 only noise around the 16-bit mid-scale code 32768 is left.
        const double x = static_cast<double>(v) - 32768;
        sum += x;
        square += x * x;
    }
    const double mean = sum / static_cast<double>(a.size());
    const double rms = std::sqrt(square / static_cast<double>(a.size()) - mean * mean);
    // The noise should have an rms of 327.68 codes. Over 20000 independent samples the mean then
    // strays by about 2.3, so 10 leaves ample room, and the fixed seed gives the same words on
    // each run.
    EXPECT_NEAR(mean, 0, 10);
    EXPECT_NEAR(rms, 0.01 * 32768, 0.05 * 0.01 * 32768);
}

}  // namespace
