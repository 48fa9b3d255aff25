// How both session configurations show the host's register list on the
// standard output, triple by triple.
#pragma once

#include <cstddef>

#include "brdctl/adc/structured_values.h"

namespace kavrel::brdctl {

// "\nconfigreg[g] = 0x...\nconfigval[g] = ...\nconfigval_byte[g] = ...".
void print_register_triple(std::size_t index, const RegisterTriple& triple);

}  // namespace kavrel::brdctl
