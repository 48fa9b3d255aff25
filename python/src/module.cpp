// The extension kavrel._kavrel; kavrel/__init__.py presents its names.
#include <pybind11/pybind11.h>

#include "analysis_bindings.h"
#include "board_bindings.h"
#include "board_error.h"
#include "emu_bindings.h"

// Runs on import. The name _kavrel must match the extension's file name, because Python derives
// the init function it looks for from that name.
PYBIND11_MODULE(_kavrel, m) {
    m.doc() = "KAVREL72 boards from Python: captures as numpy arrays, playback, analysis, virtual boards.";
    m.attr("__version__") = KAVREL_VERSION;
    kavrel::python::bind_board_error(m);
    kavrel::python::bind_board(m);
    kavrel::python::bind_analysis(m);
    kavrel::python::bind_emu(m);
}
