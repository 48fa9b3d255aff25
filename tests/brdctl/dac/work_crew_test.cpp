// The work crew: every part of a job done exactly once before run returns,
// for crews of one thread and of several, jobs of no part, one and many,
// and many jobs one after another, so that a thread still waking for one
// job cannot take parts of the next.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "brdctl/dac/work_crew.h"

namespace kavrel::test {
namespace {

using brdctl::WorkCrew;

TEST(WorkCrew, DoesEveryPartOnceBeforeRunReturns) {
    for (const unsigned threads : {1u, 3u, 8u}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        WorkCrew crew(threads);
        for (int job = 0; job < 300; ++job) {
            const size_t count = job % 5 == 0 ? 0 : job % 5 == 1 ? 1 : static_cast<size_t>(job % 37) * 3;
            std::vector<std::atomic<int>> done(count);
            crew.run(count, [&](size_t j) { done[j].fetch_add(1, std::memory_order_relaxed); });
            for (size_t j = 0; j < count; ++j) ASSERT_EQ(done[j].load(), 1) << "job " << job << ", part " << j;
        }
    }
}

}  // namespace
}  // namespace kavrel::test
