/*
 * Reduces the ratio to a whole step or an odd mantissa over a power of two, from which kept
 * positions are counted and located exactly.
 */
#include "brdctl/adc/decimation_walk.h"

#include <cmath>

namespace kavrel::brdctl {

DecimationWalk::DecimationWalk(double ratio) {
    // Written as a negation so that a NaN ratio also ends here.
    if (!(ratio > 1)) return;  // every position
    if (std::isinf(ratio) || ratio >= 0x1p64) {
        step_ = 0;
        return;
    }
    int exponent = 0;
    const double fraction = std::frexp(ratio, &exponent);  // ratio = fraction x 2^exponent, fraction in [0.5, 1)
    auto mantissa = static_cast<uint64_t>(std::ldexp(fraction, 53));
    int shift = 53 - exponent;
    // 2.5 ends as mantissa 5 and shift 1; 4 reaches shift 0 and becomes the whole step 4.
    for (; shift > 0 && mantissa % 2 == 0; --shift) mantissa /= 2;
    if (shift <= 0) {
        step_ = mantissa << -shift;
        return;
    }
    whole_ = false;
    mantissa_ = mantissa;
    shift_ = static_cast<unsigned>(shift);
}

uint64_t DecimationWalk::kept_below(uint64_t y) const {
    if (y == 0) return 0;
    if (whole_) return step_ == 0 ? 1 : (y - 1) / step_ + 1;
    // n is kept below y when n r <= y - 1.
    return static_cast<uint64_t>((static_cast<uint128>(y - 1) << shift_) / mantissa_) + 1;
}

uint64_t DecimationWalk::kept_position(uint64_t n) const {
    if (whole_) return n * step_;
    return static_cast<uint64_t>(numerator_of(n) >> shift_);
}

}  // namespace kavrel::brdctl
