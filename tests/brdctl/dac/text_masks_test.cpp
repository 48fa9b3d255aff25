// Each vector kernel of the class masks the CPU has against the portable
// loop, whichever kernel the reader would pick on this machine: random
// windows over the characters each class borders on, for delimiter sets
// that take characters from the other classes.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "brdctl/dac/text_masks.h"

namespace kavrel::test {
namespace {

using brdctl::TextClassifier;
using brdctl::TextKernel;
using brdctl::TextMasks;

void expect_same(const TextMasks& got, const TextMasks& want, const std::string& window) {
    EXPECT_EQ(got.line_feed, want.line_feed) << window;
    EXPECT_EQ(got.digit, want.digit) << window;
    EXPECT_EQ(got.delimiter, want.delimiter) << window;
    EXPECT_EQ(got.sign, want.sign) << window;
    EXPECT_EQ(got.minus, want.minus) << window;
    EXPECT_EQ(got.other, want.other) << window;
    EXPECT_EQ(got.carriage_return, want.carriage_return) << window;
}

TEST(TextClassifier, EveryVectorKernelTheCpuHasGivesThePortableMasks) {
    // '/' and ':' border the digits; bytes of 0x80 and above are negative as char.
    const std::string alphabet = std::string("0123456789/:+-,; \t\r\nabe.") + '\0' + "\x7f\x80\xab\xff";
    const std::string delimiter_sets[] = {"", ",", " \t", ",;:", "\n,", "-", "+-", "0", "\x80\xff",
                                          "abcdefgh", "abcdefghi" /* too many for the vectors */};
    std::mt19937 random(7);
    int kernels_run = 0;
    for (const TextKernel kernel : {TextKernel::kAvx2, TextKernel::kAvx512}) {
        for (const std::string& delimiters : delimiter_sets) {
            const TextClassifier vector(delimiters, kernel), portable(delimiters, TextKernel::kPortable);
            if (vector.kernel() == TextKernel::kPortable) continue;
            ASSERT_EQ(vector.kernel(), kernel) << "a kernel above the ceiling";
            ++kernels_run;
            for (int w = 0; w < 2000; ++w) {
                std::string window(64, ' ');
                for (char& c : window) c = alphabet[random() % alphabet.size()];
                expect_same(vector.classify(window.data()), portable.classify(window.data()), window);
                if (HasFailure()) return;
            }
        }
    }
    if (kernels_run == 0) GTEST_SKIP() << "this CPU has no vector kernel of the class masks";
}

}  // namespace
}  // namespace kavrel::test
