// kavrel.analyze, tone, coherent_frequency, save and load over kavrel_analysis.
#pragma once

#include <string>

#include <pybind11/pybind11.h>

#include "kavrel/analysis.h"

namespace kavrel::python {

void bind_analysis(pybind11::module_& m);

// Raises the Python exception for a failed kavrel_analysis call: ValueError
// for bad arguments, samples or files, OSError for a file that cannot be
// read or written, MemoryError, else RuntimeError.
void check_analysis(int32_t status);

// The window of that --window name; ValueError for another name.
kavrel_window window_from_name(const std::string& name);

}  // namespace kavrel::python
