// The vector check of uniform lines against the scalar one, on positions
// made to fail each condition now and then: numbers missing or too many, a
// line longer than a read, the first bad character, the end of the safe
// part (in any of the sixteen lanes) and the line feed after the data.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "brdctl/dac/pattern_text.h"
#include "brdctl/dac/uniform_windows.h"

namespace kavrel::test {
namespace {

using brdctl::accepted_lines;
using brdctl::accepted_lines_avx512;

struct Positions {
    std::vector<uint32_t> ends, feeds;
    uint32_t first_bad, data, safe;
};

// Lines of `a` numbers, now and then one more or one fewer, or a long one.
Positions random_positions(std::mt19937& rng, uint32_t a, size_t lines) {
    Positions p;
    uint32_t at = 0;
    for (size_t i = 0; i < lines; ++i) {
        const int odd = static_cast<int>(rng() % 60);
        const uint32_t n = odd == 0 ? a + 1 : odd == 1 && a > 1 ? a - 1 : a;
        for (uint32_t k = 0; k < n; ++k) p.ends.push_back(at += 1 + rng() % 7);
        at += 1 + (odd == 2 ? static_cast<uint32_t>(brdctl::kPatternLineRead) : rng() % 3);
        p.feeds.push_back(at);
    }
    const uint32_t end = at;
    const auto anywhere = [&] { return static_cast<uint32_t>(rng() % (end + 2)); };
    p.first_bad = rng() % 4 == 0 ? anywhere() : UINT32_MAX;
    p.safe = rng() % 2 == 0 ? anywhere() : end + 1;
    p.data = rng() % 4 == 0 ? p.feeds[rng() % p.feeds.size()] : end + 1;
    return p;
}

TEST(UniformLines, TheVectorCheckTakesTheLinesTheScalarOneTakes) {
    if (!brdctl::vector_window_scan()) GTEST_SKIP() << "this CPU has no AVX-512 with VBMI2";
    std::mt19937 rng(3);
    for (int round = 0; round < 20000; ++round) {
        const uint32_t a = 1 + rng() % brdctl::kMaxValuesPerLine;
        Positions p = random_positions(rng, a, 1 + rng() % 70);
        const size_t candidates = std::min(p.feeds.size(), p.ends.size() / a);
        p.ends.resize(candidates * a + 1);
        p.ends[candidates * a] = UINT32_MAX;  // the end mark
        std::vector<uint32_t> want(candidates, 7), got(candidates, 7);
        const size_t scalar = accepted_lines(p.ends.data(), p.feeds.data(), candidates, a, p.first_bad, p.data,
                                             p.safe, want.data());
        const size_t vector = accepted_lines_avx512(p.ends.data(), p.feeds.data(), candidates, a, p.first_bad,
                                                    p.data, p.safe, got.data());
        ASSERT_EQ(vector, scalar) << "round " << round;
        for (size_t i = 0; i < scalar; ++i) ASSERT_EQ(got[i], want[i]) << "round " << round << ", line " << i;
    }
}

}  // namespace
}  // namespace kavrel::test
