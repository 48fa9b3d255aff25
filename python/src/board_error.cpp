/*
 * Carries a failed board status into Python as a BoardError. check_status and throw_tool_failure
 * throw the plain BoardFailure struct, which touches no Python state and so may be thrown without
 * the GIL; the translator set up by bind_board_error later builds the Python exception from it.
 */
#include "board_error.h"

#include "cli/common/status_text.h"

namespace py = pybind11;

namespace kavrel::python {

namespace {

constexpr const char* kBoardErrorDoc = R"(A board call failed.

Attributes:
    status:  the board library's status code (int), e.g. 102
    meaning: what the code means, from the same table the kavrel tool uses,
             e.g. "capture did not complete in time"

str(error) names both: "capture: status 102: capture did not complete in time".)";

}  // namespace

void bind_board_error(py::module_& m) {
    static py::exception<BoardFailure> type(m, "BoardError", PyExc_RuntimeError);
    type.attr("__doc__") = kBoardErrorDoc;
    type.attr("status") = py::none();
    type.attr("meaning") = py::none();
    py::register_exception_translator([](std::exception_ptr thrown) {
        try {
            // Other exception types are not caught here and go on to pybind11's remaining
            // translators.
            if (thrown) std::rethrow_exception(thrown);
        } catch (const BoardFailure& failure) {
            py::object error = py::handle(type.ptr())(failure.message);
            error.attr("status") = failure.status;
            error.attr("meaning") = std::string(tool::status_meaning(failure.status));
            PyErr_SetObject(type.ptr(), error.ptr());
        }
    });
}

void check_status(int32_t status, const std::string& what) {
    if (status != 0) throw BoardFailure{status, what + ": " + tool::status_text(status)};
}

void throw_tool_failure(int32_t status, const std::string& error) {
    const std::string text = tool::status_text(status);
    if (error.empty()) throw BoardFailure{status, text};
    // An error that already contains the status text is kept as it is, so the text does not appear
    // twice.
    if (error.find(text) != std::string::npos) throw BoardFailure{status, error};
    throw BoardFailure{status, error + ": " + text};
}

}  // namespace kavrel::python
