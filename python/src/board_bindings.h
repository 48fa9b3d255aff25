// kavrel.Board and kavrel.list_boards over the kavrel tool's board access,
// capture and playback.
#pragma once

#include <pybind11/pybind11.h>

namespace kavrel::python {

void bind_board(pybind11::module_& m);

}  // namespace kavrel::python
