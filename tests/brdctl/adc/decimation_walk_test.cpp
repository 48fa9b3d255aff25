// The integer decimation walk against the floating-point rule it replaces
// (readback_plan.h's for_each_kept): the same kept positions and counts for
// whole and fractional ratios, offsets far into a capture, and a limited room.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "brdctl/adc/decimation_walk.h"
#include "brdctl/adc/readback_plan.h"

namespace kavrel::test {
namespace {

using brdctl::DecimationWalk;

std::vector<uint64_t> reference_kept(uint64_t x, uint64_t n, double ratio, uint64_t room) {
    std::vector<uint64_t> kept;
    brdctl::for_each_kept(x, n, ratio, room, [&](uint64_t i) { kept.push_back(i); });
    return kept;
}

std::vector<uint64_t> walk_kept(const DecimationWalk& walk, uint64_t x, uint64_t n, uint64_t room) {
    std::vector<uint64_t> kept;
    const uint64_t count = walk.for_each(x, n, room, [&](uint64_t i) { kept.push_back(i); });
    EXPECT_EQ(count, kept.size());
    EXPECT_EQ(walk.count(x, n, room), kept.size());
    return kept;
}

// The ratios readback sessions give (requested samples / (channels x 65536),
// times whole pattern repeats), and ratios chosen to be awkward.
std::vector<double> ratios() {
    std::vector<double> r = {1.0,
                             2.0,
                             16.0,
                             4000000.0 / (4 * 65536.0),       // 15.2587890625
                             1e8 / (4 * 65536.0),             // 381.4697265625
                             1e8 / (3 * 65536.0) * 2,         // not dyadic in the decimal sense: rounded
                             3999999.0 / (4 * 65536.0),
                             1.5,
                             std::nextafter(1.0, 2.0),
                             std::nextafter(2.0, 1.0),
                             std::nextafter(3.0, 4.0),
                             1.0 / 0.3,
                             65535.999,
                             0x1p40 + 0.5,
                             0x1p52 - 0.5,
                             0x1p60};
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> any(1.0, 500.0);
    for (int i = 0; i < 8; ++i) r.push_back(any(rng));
    return r;
}

TEST(DecimationWalk, KeepsWhatTheFloatingPointRuleKeeps) {
    const uint64_t offsets[] = {0, 1, 7, 65535, 1000003, (uint64_t{1} << 32) + 5, uint64_t{3} << 40};
    const uint64_t sizes[] = {0, 1, 3, 4099, 40000};
    for (const double ratio : ratios()) {
        const DecimationWalk walk(ratio);
        for (const uint64_t x : offsets)
            for (const uint64_t n : sizes)
                for (const uint64_t room : {~uint64_t{0}, uint64_t{0}, uint64_t{5}}) {
                    SCOPED_TRACE(testing::Message() << "ratio " << ratio << " x " << x << " n " << n << " room " << room);
                    ASSERT_EQ(walk_kept(walk, x, n, room), reference_kept(x, n, ratio, room));
                }
    }
}

// A call's chunks walked one after another keep what one walk over all of
// them keeps: the position carries over exactly.
TEST(DecimationWalk, ChunkAfterChunkMatchesOneWalk) {
    const double ratio = 4000000.0 / (4 * 65536.0);
    const DecimationWalk walk(ratio);
    std::vector<uint64_t> pieces;
    uint64_t x = 0;
    for (const uint64_t n : {65536u, 65536u, 12345u, 1u, 0u, 54321u}) {
        walk.for_each(x, n, ~uint64_t{0}, [&](uint64_t i) { pieces.push_back(x + i); });
        x += n;
    }
    EXPECT_EQ(pieces, reference_kept(0, x, ratio, ~uint64_t{0}));
}

TEST(DecimationWalk, KeptPositionsAndCountsAgree) {
    for (const double ratio : ratios()) {
        const DecimationWalk walk(ratio);
        for (uint64_t n = 0; n < 50 && ratio * static_cast<double>(n + 1) < 0x1p63; ++n) {
            const uint64_t p = walk.kept_position(n);
            // Beyond 2^53 a double no longer holds every position.
            if (p < (uint64_t{1} << 53)) {
                ASSERT_LT(std::fmod(static_cast<double>(p), ratio), 1.0) << ratio;
            }
            ASSERT_EQ(walk.kept_below(p), n) << ratio;
            ASSERT_EQ(walk.kept_below(p + 1), n + 1) << ratio;
        }
    }
}

}  // namespace
}  // namespace kavrel::test
