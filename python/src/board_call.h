// Board-library and virtual-board calls run without the GIL, so other Python
// threads go on meanwhile; the libraries take no locks of their own and want
// one caller at a time, so every such call holds one process-wide lock.
#pragma once

#include <mutex>

#include <pybind11/pybind11.h>

namespace kavrel::python {

std::mutex& board_mutex();

// Runs f() with the GIL released and the board lock held. The lock is given
// back before the GIL is taken again, so a thread waiting for the lock while
// it holds the GIL cannot block the one that is finishing.
template <class F>
auto board_call(F&& f) {
    pybind11::gil_scoped_release no_gil;
    std::lock_guard<std::mutex> lock(board_mutex());
    return f();
}

}  // namespace kavrel::python
