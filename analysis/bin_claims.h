// Which spectrum bins belong to a component (DC, a tone, a harmonic, an
// IMD product): each bin to at most one, the first that claims it.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace kavrel::analysis {

struct Claimed {
    double power = 0;  // of the bins newly claimed
    size_t bins = 0;
};

class BinClaims {
public:
    explicit BinClaims(const std::vector<double>& power) : power_(power) {}

    bool is_claimed(size_t k) const;
    // Claims the unclaimed bins of lo .. hi (clipped to the spectrum).
    Claimed claim(ptrdiff_t lo, ptrdiff_t hi);

    // The unclaimed bins of first .. last: their total, count, and the largest.
    struct Rest {
        double power = 0;
        size_t bins = 0;
        double largest = 0;
        size_t largest_bin = 0;
    };
    Rest unclaimed(size_t first, size_t last) const;

private:
    const std::vector<double>& power_;
    std::vector<std::pair<size_t, size_t>> ranges_;  // inclusive, disjoint
};

}  // namespace kavrel::analysis
