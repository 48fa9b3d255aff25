// kavrel.emu: virtual boards over kavrel_emu, so scripts and tests run
// without hardware.
#pragma once

#include <pybind11/pybind11.h>

namespace kavrel::python {

void bind_emu(pybind11::module_& m);

}  // namespace kavrel::python
