// A fixed sequence of register writes that stops at the first failure and
// returns its status; the writes before it are not undone.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "brdctl/core/registers.h"
#include "kavrel/brdctl.h"

namespace kavrel::brdctl {

struct RegisterValue {
    uint32_t address;
    uint32_t value;
};

inline int32_t write_sequence(std::initializer_list<RegisterValue> writes) {
    for (const RegisterValue& w : writes)
        if (const int32_t s = write_register(w.address, w.value); s != KAVREL_OK) return s;
    return KAVREL_OK;
}

}  // namespace kavrel::brdctl
