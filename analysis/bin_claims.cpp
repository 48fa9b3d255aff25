/*
 * Splits a power spectrum among components and adds up what remains, counting no bin twice.
 * claim() appends what it takes to ranges_ in call order. unclaimed() sorts a copy of them and
 * sums the gaps, so it is called after the claims it should leave out.
 */
#include "analysis/bin_claims.h"

#include <algorithm>

namespace kavrel::analysis {

bool BinClaims::is_claimed(size_t k) const {
    return std::any_of(ranges_.begin(), ranges_.end(), [k](const auto& r) { return k >= r.first && k <= r.second; });
}

Claimed BinClaims::claim(ptrdiff_t lo, ptrdiff_t hi) {
    const ptrdiff_t top = static_cast<ptrdiff_t>(power_.size()) - 1;
    lo = std::max<ptrdiff_t>(lo, 0);
    hi = std::min(hi, top);
    Claimed out;
    for (ptrdiff_t k = lo; k <= hi; ++k) {
        const size_t bin = static_cast<size_t>(k);
        // With 3 .. 5 taken, claim(4, 8) skips 4 and 5, returns 3 bins and grows the range to 3 ..
        // 8.
        if (is_claimed(bin)) continue;
        out.power += power_[bin];
        ++out.bins;
        if (!ranges_.empty() && ranges_.back().second + 1 == bin)
            ranges_.back().second = bin;
        else
            ranges_.emplace_back(bin, bin);
    }
    return out;
}

BinClaims::Rest BinClaims::unclaimed(size_t first, size_t last) const {
    auto sorted = ranges_;
    std::sort(sorted.begin(), sorted.end());
    Rest rest;
    last = std::min(last, power_.size() - 1);
    size_t k = first;
    auto take = [&](size_t from, size_t to) {  // inclusive
        for (size_t b = from; b <= to; ++b) {
            rest.power += power_[b];
            if (power_[b] > rest.largest || rest.bins == 0) {
                rest.largest = power_[b];
                rest.largest_bin = b;
            }
            ++rest.bins;
        }
    };
    // With 0 .. 1 and 4 .. 5 claimed, asking for 0 .. 9 takes 2 .. 3, then 6 .. 9 after the loop.
    for (const auto& [lo, hi] : sorted) {
        if (hi < k) continue;
        if (lo > last) break;
        if (lo > k) take(k, std::min(lo - 1, last));
        k = hi + 1;
        if (k > last) return rest;
    }
    if (k <= last) take(k, last);
    return rest;
}

}  // namespace kavrel::analysis
