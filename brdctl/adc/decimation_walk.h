// Which samples the decimation keeps, in integers. Position p is kept when
// the integer part of p mod r is 0, that is when n r <= p < n r + 1 for some
// n: the kept positions are ceil(n r), n = 0, 1, 2, ... The ratio is a
// double, so exactly M / 2^k; ceil(n M / 2^k) is exact in 128-bit integers
// and the walk keeps what the floating-point rule keeps, bit for bit,
// without any per-sample arithmetic beyond an add and a shift.
#pragma once

#include <cstdint>

namespace kavrel::brdctl {

__extension__ using uint128 = unsigned __int128;

class DecimationWalk {
public:
    // A ratio of at least 1 (decimation_ratio gives one); below 1, or not a
    // number, every position is kept.
    explicit DecimationWalk(double ratio);

    // Kept positions below y.
    uint64_t kept_below(uint64_t y) const;
    // The n-th kept position (n from 0).
    uint64_t kept_position(uint64_t n) const;

    // How many of the positions x .. x+n-1 are kept, at most `room`.
    uint64_t count(uint64_t x, uint64_t n, uint64_t room) const {
        const uint64_t first = kept_below(x);
        const uint64_t end = kept_below(x + n);
        return end - first < room ? end - first : room;
    }

    // Calls keep(i) for each i in 0..n-1 whose position x + i is kept, at
    // most `room` times; returns how many.
    template <class Keep>
    uint64_t for_each(uint64_t x, uint64_t n, uint64_t room, Keep&& keep) const {
        const uint64_t first = kept_below(x);
        const uint64_t kept = count(x, n, room);
        if (whole_) {
            uint64_t at = first * step_ - x;
            for (uint64_t j = 0; j < kept; ++j, at += step_) keep(at);
            return kept;
        }
        uint128 numerator = numerator_of(first);
        for (uint64_t j = 0; j < kept; ++j, numerator += mantissa_) keep(static_cast<uint64_t>(numerator >> shift_) - x);
        return kept;
    }

private:
    // n M + 2^k - 1: shifted right by k, the ceiling of n M / 2^k.
    uint128 numerator_of(uint64_t n) const {
        return static_cast<uint128>(n) * mantissa_ + ((static_cast<uint128>(1) << shift_) - 1);
    }

    bool whole_ = true;     // r is an integer: step_
    uint64_t step_ = 1;     // whole ratios below 2^64; 0 for larger ones (only position 0 is kept)
    uint64_t mantissa_ = 1; // r = mantissa_ / 2^shift_ otherwise, mantissa_ odd
    unsigned shift_ = 0;
};

}  // namespace kavrel::brdctl
