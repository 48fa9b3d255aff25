// What a delivery left, as the fast-delivery tests compare it with the
// plain one's.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace kavrel::test {

// The targets with their guards, the samples placed, the channels' counts
// and the pattern phase after a delivery.
struct Delivered {
    std::vector<uint16_t> storage;
    uint32_t placed = 0;
    std::vector<uint32_t> counts;
    int32_t phase = 0;
};

// A fast delivery, by the kernels `kernels` names, left what the plain one
// did.
inline void expect_same_delivery(const Delivered& got, const Delivered& want, const char* kernels) {
    EXPECT_EQ(got.placed, want.placed);
    EXPECT_EQ(got.counts, want.counts);
    EXPECT_EQ(got.phase, want.phase);
    ASSERT_TRUE(got.storage == want.storage) << kernels;
}

}  // namespace kavrel::test
