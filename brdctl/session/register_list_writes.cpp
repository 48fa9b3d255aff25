/*
 * Writes register triples in list order, printing each before its write, so after a failure the
 * last triple printed is the one that was refused.
 */
#include "brdctl/session/register_lists.h"

#include "brdctl/core/registers.h"
#include "kavrel/brdctl.h"

namespace kavrel::brdctl {

int32_t print_and_write_register_list(std::span<const RegisterTriple> triples) {
    for (size_t k = 0; k < triples.size(); ++k) {
        const RegisterTriple& t = triples[k];
        print_register_triple(k, t);
        if (const int32_t s = write_register(t.address, t.value, static_cast<int32_t>(t.byte_count)); s != 0) return s;
    }
    return KAVREL_OK;
}

}  // namespace kavrel::brdctl
