/*
 * Prints one register triple as three indexed lines, the address in hexadecimal and the value and
 * byte count in decimal.
 */
#include "brdctl/session/register_lists.h"

#include <cstdio>

namespace kavrel::brdctl {

void print_register_triple(std::size_t index, const RegisterTriple& t) {
    const int g = static_cast<int>(index);
    std::printf("\nconfigreg[%d] = 0x%X\nconfigval[%d] = %lu\nconfigval_byte[%d] = %lu", g, t.address, g,
                static_cast<unsigned long>(t.value), g, static_cast<unsigned long>(t.byte_count));
}

}  // namespace kavrel::brdctl
