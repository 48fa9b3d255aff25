#include "brdctl/dac/bitpack_layout.h"

#include <algorithm>

#include "kavrel/brdctl.h"

namespace kavrel::brdctl {

int32_t read_bitpack_layout(const BoardRecord& r, BitpackLayout& out) {
    out = {};
    if (r.dac_bitpack_count < 0 || r.dac_bitpack_count > kBitpackEntries) return KAVREL_BEYOND_LIMITS;
    BitpackLayout layout;
    for (int32_t k = 0; k < r.dac_bitpack_count; ++k) {
        const PackedField f{r.dac_bitpack_channel[k], r.dac_bitpack_sample[k], r.dac_bitpack_msb[k],
                            r.dac_bitpack_lsb[k]};
        if (f.msb < f.lsb) return KAVREL_BEYOND_LIMITS;
        // A data field is msb - lsb + 1 bits wide, a filler one bit fewer.
        const uint64_t bits = uint64_t{f.msb} - f.lsb + (f.channel != 0 ? 1 : 0);
        if (bits > kMaxPackedFieldBits) return KAVREL_BEYOND_LIMITS;
        (f.channel != 0 ? layout.data_bits : layout.filler_bits) += bits;
        layout.max_channel = std::max(layout.max_channel, f.channel);
        layout.max_sample = std::max(layout.max_sample, f.sample);
        layout.fields.push_back(f);
    }
    out = std::move(layout);
    return KAVREL_OK;
}

}  // namespace kavrel::brdctl
