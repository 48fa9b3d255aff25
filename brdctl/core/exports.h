// Helpers for the C exports: the one exception guard, and true aliases (two
// export names of one function). Every export that runs the library's C++
// code runs it inside guarded() (or with_current_board()), so no exception
// reaches a C caller; exports that only check their pointers and store
// constants, and those that only call hostlink's C functions, need none.
#pragma once

#include <cstdint>

#include "brdctl/core/context.h"
#include "brdctl/core/export_alias.h"
#include "common/c_guard.h"
#include "kavrel/brdctl.h"

namespace kavrel::brdctl {

template <class F>
[[nodiscard]] int32_t guarded(F&& body) noexcept {
    return c_guard<int32_t>(KAVREL_BEYOND_LIMITS, static_cast<F&&>(body));
}

// Runs body(record) on the current board's record, guarded; 101 when no
// board is current.
template <class F>
[[nodiscard]] int32_t with_current_board(F&& body) noexcept {
    return guarded([&] {
        BoardRecord* record = context().current();
        return record ? body(*record) : KAVREL_NO_BOARD;
    });
}

}  // namespace kavrel::brdctl
