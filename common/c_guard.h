// One guard for every C entry point: no C++ exception crosses into a C
// caller. The code below the exports does not throw by design; an exception
// here is an allocation failure, answered with the caller's chosen status.
#pragma once

#include <cstdint>
#include <utility>

namespace kavrel {

template <class Status, class F>
Status c_guard(Status on_exception, F&& body) noexcept {
    try {
        return std::forward<F>(body)();
    } catch (...) {
        return on_exception;
    }
}

}  // namespace kavrel
