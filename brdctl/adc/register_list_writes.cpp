/*
 * Prints and writes the host's register triples in list order, one write finished before the next
 * triple is shown.
 */
#include "brdctl/adc/register_list_writes.h"

#include <cstdio>

#include "kavrel/brdctl.h"

namespace kavrel::brdctl {

int32_t print_and_write_register_list(std::span<const RegisterTriple> triples) {
    for (size_t k = 0; k < triples.size(); ++k) {
        const RegisterTriple& t = triples[k];
        const int i = static_cast<int>(k);
        std::printf("\nconfigreg[%d] = 0x%X\nconfigval[%d] = %lu\nconfigval_byte[%d] = %lu", i, t.address, i,
                    static_cast<unsigned long>(t.value), i, static_cast<unsigned long>(t.byte_count));
        // The triple is printed before its write, so a failing one is the last shown and later
        // triples are left untouched. An empty list returns KAVREL_OK.
        if (const int32_t s = KAVREL72BrdCtrl_Write_Register_FX3(t.address, t.value, static_cast<int32_t>(t.byte_count));
            s != 0)
            return s;
    }
    return KAVREL_OK;
}

}  // namespace kavrel::brdctl
